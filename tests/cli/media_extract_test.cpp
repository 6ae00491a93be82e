// cairnmill-build --extract takes Freedoom's IWAD apart into pictures, flats, sounds,
// music and raw lumps, and the slot file it writes builds every lump again byte for byte,
// read back by the tests' own parser.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"
#include "support/wad_reader.h"

namespace cairnmill {
namespace {

using namespace testing;

// Each test runs the build tool as a separate program inside its own temporary folder and judges
// it by exit status, printed text and the files it leaves. The main path is a round trip:
// --extract turns a WAD into the folder parts, --slots builds parts/pack.txt into a WAD beside it,
// and ParseWad reads source and result for comparison. Status 0 is success even with warnings, 1 a
// failed extraction and 2 a wrong command line. The installed IWAD serves as real data, while
// small WADs assembled in memory supply the odd cases.
const std::string kIwad = kGamesFolder + "freedoom2.wad";

// Counts only what lies directly in the folder, since directory_iterator does not descend. A
// missing folder throws, so it fails the test instead of counting as 0.
int FilesIn(const std::string& folder) {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    count += entry.is_regular_file();
  return count;
}

TEST(MediaExtract, FreedoomsLumpsComeBackByteForByte) {
  ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
  const TempFolder dir;
  const ProgramResult extracted =
      RunProgram({BuildTool(), "--extract", "parts", kIwad}, ProgramOptions{dir.Path(), {}, 240});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_EQ(extracted.out,
            "parts: 32 levels, 2783 pictures, 232 flats, 101 sounds, 35 music, 146 lumps as they "
            "are\n");
  // The pictures are spread over three folders, so only their sum can match the number the tool
  // printed.
  EXPECT_EQ(FilesIn(dir / "parts/sprites") + FilesIn(dir / "parts/patches") +
                FilesIn(dir / "parts/graphics"),
            2783);
  // Two sounds are at rates an import would resample (16000 and 17990 Hz): kept raw.
  EXPECT_EQ(FilesIn(dir / "parts/sounds"), 101);

  const ProgramResult rebuilt =
      RunProgram({BuildTool(), "--slots", "parts/pack.txt"}, ProgramOptions{dir.Path(), {}, 240});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  const std::string original = ReadFile(kIwad);
  const std::string again = ReadFile(dir / "parts/freedoom2.wad");
  const ParsedWad in = ParseWad(original);
  const ParsedWad out = ParseWad(again);
  // The result is a PWAD although the source is an IWAD, so the two files cannot be compared
  // whole. The lumps are compared one by one instead.
  EXPECT_EQ(out.magic, "PWAD");
  // This has to stop the test: the loop below indexes both directories with the length of the
  // first.
  ASSERT_EQ(out.entries.size(), in.entries.size());
  int differing = 0;
  for (size_t i = 0; i < in.entries.size(); ++i) {
    // Entry i is held against entry i, so a lump that moved counts as a difference too, even when
    // its bytes survived.
    if (in.entries[i].name != out.entries[i].name ||
        LumpBytes(original, in.entries[i]) != LumpBytes(again, out.entries[i])) {
      // Only the first four differences are printed: the fifth makes the count 5, which is no
      // longer below 5. All of them still count towards the check after the loop.
      if (++differing < 5) ADD_FAILURE() << "lump " << i << " " << in.entries[i].Name();
    }
  }
  EXPECT_EQ(differing, 0);
}

TEST(MediaExtract, AFolderThatHoldsFilesIsLeftAlone) {
  const TempFolder dir;
  dir.Folder("parts");
  dir.File("parts/mine.txt", "mine");
  const ProgramResult extracted =
      RunProgram({BuildTool(), "--extract", "parts", kIwad}, ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(extracted.status, 1);
  EXPECT_NE(extracted.err.find("parts is not empty: nothing is written over"), std::string::npos)
      << extracted.err;
  EXPECT_EQ(FolderNames(dir / "parts"), std::vector<std::string>{"mine.txt"});
  // Two input files are a usage error, and it must show before the folder x is created.
  const ProgramResult twoFiles =
      RunProgram({BuildTool(), "--extract", "x", kIwad, kIwad}, ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(twoFiles.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "x"));
  // A lump that reaches past the end of its WAD fails the extraction half way: what was
  // written by then goes again.
  std::string damaged = WadBytes(Concat({Level("MAP01", "one"), {{"LAST", "bytes"}}}));
  const ParsedWad parsed = ParseWad(damaged);
  // A directory entry takes 16 bytes: offset (4), size (4), name (8). With 12 entries the last
  // would start 176 bytes into the directory and its size would sit at 180.
  const size_t sizeField = size_t(parsed.directoryOffset) + 16 * (parsed.entries.size() - 1) + 4;
  // LAST holds 5 bytes but now claims 1048576, far more than the file has.
  damaged.replace(sizeField, 4, Int32Bytes(1 << 20));
  WriteFile(dir / "damaged.wad", damaged);
  const ProgramResult failed = RunProgram({BuildTool(), "--extract", "y", "damaged.wad"},
                                          ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("lump LAST reaches past the end"), std::string::npos) << failed.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "y"));
}

TEST(MediaExtract, WhatASlotFileCannotSayIsNamedAndLeftOut) {
  const TempFolder dir;
  WriteFile(dir / "odd.wad",
            WadBytes(Concat(
                {Level("MAP01", "one"), {{"lower", "x"}, {"SAME", "first"}, {"SAME", "second"}}})));
  const ProgramResult extracted = RunProgram({BuildTool(), "--extract", "parts", "odd.wad"},
                                             ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_NE(extracted.err.find("lump lower: its name cannot be written in a slot file"),
            std::string::npos)
      << extracted.err;
  EXPECT_NE(extracted.err.find("lump SAME is held more than once: only the first"),
            std::string::npos)
      << extracted.err;
  const ProgramResult rebuilt =
      RunProgram({BuildTool(), "--slots", "parts/pack.txt"}, ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  std::vector<std::string> names;
  const std::string again = ReadFile(dir / "parts/odd.wad");
  // The loop binds to a member of the temporary ParsedWad, which keeps the whole of it alive until
  // the loop ends.
  for (const ParsedEntry& entry : ParseWad(again).entries) names.push_back(entry.Name());
  // SAME stood twice at the end of the source. The bytes checked next tell which of the two was
  // kept.
  EXPECT_EQ(names.back(), "SAME");
  EXPECT_EQ(LumpBytes(again, ParseWad(again).entries.back()), "first");
}

// A Doom picture of 2 x 2 pixels, each column one post.
std::string TinyPicture(int a, int b, int c, int d) {
  const auto column = [](int top, int bottom) {
    // One post: start row 0, length 2, a padding byte, the two pixels, another padding byte, then
    // FF to end the column. That makes 7 bytes.
    return std::string{0, 2, char(top), char(top), char(bottom), char(bottom), '\xFF'};
  };
  // Width, height and two offsets take 8 bytes and the two column positions 8 more, so the first
  // column starts at 16 and the second at 16 + 7 = 23. The arguments run row by row: a and b on
  // top, c and d below.
  return Int16Bytes(2) + Int16Bytes(2) + Int16Bytes(0) + Int16Bytes(0) + Int32Bytes(16) +
         Int32Bytes(23) + column(a, c) + column(b, d);
}

TEST(MediaExtract, AWadsOwnPaletteTravelsWithItsPictures) {
  ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
  const std::string game = ReadFile(kIwad);
  std::string playpal;
  for (const ParsedEntry& entry : ParseWad(game).entries) {
    // The first palette alone: 256 colours of 3 bytes each.
    if (entry.Name() == "PLAYPAL") playpal = LumpBytes(game, entry).substr(0, 768);
  }
  // Freedoom's colours in the opposite order: every index shows another colour.
  std::string reversed;
  // Index 4, used in the picture below, now shows what was colour 251.
  for (int i = 255; i >= 0; --i) reversed += playpal.substr(size_t(i) * 3, 3);
  const TempFolder dir;
  const std::string picture = TinyPicture(4, 112, 176, 231);
  WriteFile(
      dir / "own.wad",
      WadBytes(Concat({Level("MAP01", "one"), {{"PLAYPAL", reversed}, {"TITLEPIC", picture}}})));
  const ProgramResult extracted = RunProgram({BuildTool(), "--extract", "parts", "own.wad"},
                                             ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  EXPECT_NE(extracted.out.find("1 pictures"), std::string::npos) << extracted.out;
  // In Freedoom's colours the PNG would not give the lump back: it is a PNG only because
  // the slot file carries the PLAYPAL its build maps the colours back with.
  EXPECT_EQ(ReadFile(dir / "parts/graphics/TITLEPIC.png").substr(1, 3), "PNG");
  const ProgramResult rebuilt =
      RunProgram({BuildTool(), "--slots", "parts/pack.txt"}, ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  const std::string again = ReadFile(dir / "parts/own.wad");
  // TITLEPIC was the last lump put into own.wad, so it is looked for at the end of the rebuilt
  // one.
  EXPECT_EQ(LumpBytes(again, ParseWad(again).entries.back()), picture);
}

}  // namespace
}  // namespace cairnmill

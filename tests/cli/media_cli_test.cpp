// cairnmill-build brings files into the pack from the recipe: the lump, flat, patch,
// texture and sky lines of a slot file and their options, read back from the PWAD by the
// tests' own parser. A failed import names the recipe's line and the file, and writes
// nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kFixtures = std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/";
const std::string kIwad = kGamesFolder + "freedoom2.wad";

// An 8-bit mono WAV of `count` samples at `rate`.
std::string Wav(int rate, int count) {
  std::string samples;
  for (int i = 0; i < count; ++i) samples += char(128 + (i % 50));
  return "RIFF" + Int32Bytes(36 + count) + "WAVEfmt " + Int32Bytes(16) + Int16Bytes(1) +
         Int16Bytes(1) + Int32Bytes(rate) + Int32Bytes(rate) + Int16Bytes(1) + Int16Bytes(8) +
         "data" + Int32Bytes(count) + samples;
}

const std::string kMidi =
    std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" + std::string("\0\0\0\4\0\xFF\x2F\0", 8);

class MediaBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "levels.wad", WadBytes(Level("MAP01", "one")));
    for (const char* name : {"rgba_grab.png", "flat.png", "flat_wrong_size.png",
                             "colour_type_5.png", "rgb.bmp", "indexed.gif"})
      std::filesystem::copy_file(kFixtures + name, dir_ / name);
    std::filesystem::create_directories(dir_ / "sfx");
    WriteFile(dir_ / "sfx/beep.wav", Wav(11025, 300));
    WriteFile(dir_ / "theme.mid", kMidi);
  }

  ProgramResult Build(const std::string& recipe, std::vector<std::string> options = {}) {
    WriteFile(dir_ / "pack.txt", recipe);
    std::vector<std::string> arguments{BuildTool(), "--slots", "pack.txt"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }

  std::map<std::string, std::string> Lumps(const std::string& file) {
    const std::string bytes = ReadFile(dir_ / file);
    std::map<std::string, std::string> lumps;
    for (const ParsedEntry& entry : ParseWad(bytes).entries)
      lumps[entry.Name()] = LumpBytes(bytes, entry);
    return lumps;
  }

  std::vector<std::string> Names(const std::string& file) {
    std::vector<std::string> names;
    for (const ParsedEntry& entry : ParseWad(ReadFile(dir_ / file)).entries)
      names.push_back(entry.Name());
    return names;
  }

  TempFolder dir_;
};

int Le16(const std::string& b, size_t at) {
  return int16_t(uint8_t(b.at(at)) | uint8_t(b.at(at + 1)) << 8);
}

TEST_F(MediaBuild, EveryKindOfLineLandsWhereTheEnginesLook) {
  const ProgramResult built = Build(
      "output = pack.wad\n"
      "MAP01=levels.wad\n"
      "lump TITLEPIC = rgba_grab.png\n"
      "lump DSPISTOL = sfx/beep.wav\n"
      "lump D_RUNNIN = theme.mid\n"
      "flat MYFLAT1 = flat.png\n"
      "patch MYWALL1 = rgb.bmp\n"
      "texture MYWALL = MYWALL1\n"
      "sky MAP01 = indexed.gif\n",
      {"--iwad", kIwad, "--umapinfo"});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::vector<std::string> names = Names("pack.wad");
  const std::vector<std::string> after(names.begin() + 6, names.end());
  // In the recipe's order, each block where its first line is; the tables last.
  EXPECT_EQ(after, (std::vector<std::string>{"UMAPINFO", "TITLEPIC", "DSPISTOL", "D_RUNNIN",
                                             "FF_START", "MYFLAT1", "FF_END", "PP_START", "MYWALL1",
                                             "SKYMAP01", "PP_END", "TEXTURE1", "PNAMES"}));
  std::map<std::string, std::string> lumps = Lumps("pack.wad");
  // The picture's size and grAb offsets; the pixels are the picture tests' business.
  EXPECT_EQ(Le16(lumps["TITLEPIC"], 0), 9);
  EXPECT_EQ(Le16(lumps["TITLEPIC"], 2), 7);
  EXPECT_EQ(Le16(lumps["TITLEPIC"], 4), -5);
  EXPECT_EQ(Le16(lumps["TITLEPIC"], 6), 17);
  EXPECT_EQ(lumps["DSPISTOL"].substr(0, 8), Int16Bytes(3) + Int16Bytes(11025) + Int32Bytes(300));
  EXPECT_EQ(lumps["DSPISTOL"].size(), 308u);
  EXPECT_EQ(lumps["D_RUNNIN"], kMidi);
  EXPECT_EQ(lumps["MYFLAT1"].size(), 4096u);
  EXPECT_NE(lumps["UMAPINFO"].find("skytexture = \"SKYMAP01\""), std::string::npos)
      << lumps["UMAPINFO"];

  // TEXTURE1 is the game's with the two new textures after it, each of its one patch,
  // as wide and tall as the patch, the patch found by PNAMES.
  const std::string& pnames = lumps["PNAMES"];
  const auto patchName = [&](int index) {
    return std::string(pnames.substr(4 + 8 * size_t(index), 8).c_str());
  };
  const std::string& table = lumps["TEXTURE1"];
  const int count = Int32At(table, 0);
  std::map<std::string, std::array<int, 4>> found;  // width, height, patches, patch index
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(Int32At(table, 4 + 4 * size_t(i)));
    found[std::string(table.substr(at, 8).c_str())] = {Le16(table, at + 12), Le16(table, at + 14),
                                                       Le16(table, at + 20), Le16(table, at + 26)};
  }
  const std::string game = ReadFile(kIwad);
  for (const ParsedEntry& entry : ParseWad(game).entries) {
    if (entry.Name() == "TEXTURE1") {
      EXPECT_EQ(count, Int32At(LumpBytes(game, entry), 0) + 2);
    }
  }
  ASSERT_TRUE(found.contains("MYWALL"));
  ASSERT_TRUE(found.contains("SKYMAP01"));
  EXPECT_EQ(found["MYWALL"][0], 10);
  EXPECT_EQ(found["MYWALL"][1], 3);
  EXPECT_EQ(found["MYWALL"][2], 1);
  EXPECT_EQ(patchName(found["MYWALL"][3]), "MYWALL1");
  EXPECT_EQ(patchName(found["SKYMAP01"][3]), "SKYMAP01");
  EXPECT_EQ(found["SKYMAP01"][0], 7);
}

TEST_F(MediaBuild, OptionsAndLinesMakeTheSameLumps) {
  ASSERT_EQ(Build("output = a.wad\nMAP01=levels.wad\nlump TITLEPIC = rgba_grab.png\n"
                  "flat F1 = flat.png\nlump DSBEEP = sfx/beep.wav\n")
                .status,
            0);
  const ProgramResult options =
      Build("MAP01=levels.wad\n", {"-o", "b.wad", "--lump", "TITLEPIC=rgba_grab.png",
                                   "--flat=F1=flat.png", "--lump", "dsbeep=sfx/beep.wav"});
  ASSERT_EQ(options.status, 0) << options.err;
  EXPECT_EQ(ReadFile(dir_ / "a.wad"), ReadFile(dir_ / "b.wad"));
}

TEST_F(MediaBuild, AFailedImportNamesTheLineAndTheFileAndWritesNothing) {
  struct Case {
    const char* what;
    std::string line;
    std::vector<std::string> options;
    int status;
    std::string says;
  };
  const Case cases[] = {
      {"unsupported PNG colour type",
       "lump TITLEPIC = colour_type_5.png",
       {},
       1,
       "pack.txt:3: colour_type_5.png: damaged PNG: Invalid IHDR data"},
      {"a flat of the wrong size",
       "flat MYFLAT = flat_wrong_size.png",
       {},
       1,
       "pack.txt:3: flat_wrong_size.png: a flat is 64 x 64 pixels; this picture is 64 x 32"},
      {"a file that is not there",
       "lump DSX = sfx/none.wav",
       {},
       1,
       "pack.txt:3: sfx/none.wav: cannot read"},
      {"a texture without the game's table",
       "texture T = MYWALL1",
       {},
       1,
       "pack.txt:3: texture T needs the game's TEXTURE1 and PNAMES (--iwad IWAD)"},
      {"a texture of a patch found nowhere",
       "texture T = NOPATCH",
       {"--iwad", kIwad},
       1,
       "pack.txt:3: texture T: no patch NOPATCH"},
      {"a sky for a slot not filled",
       "sky MAP02 = rgb.bmp",
       {},
       1,
       "pack.txt:3: sky for MAP02, a slot the pack does not fill"},
      {"a lump given twice",
       "lump A = rgb.bmp\nlump a = flat.png",
       {},
       1,
       "pack.txt:4: lump A given more than once (also pack.txt:3)"},
      {"a line without =", "lump TITLEPIC rgb.bmp", {}, 2, "pack.txt:3: lump line without '='"},
      {"a name too long",
       "patch LONGERNAME = rgb.bmp",
       {},
       2,
       "pack.txt:3: patch: the name LONGERNAME is longer than 8"},
  };
  // An earlier build's PWAD, which a failed build leaves as it was.
  const std::string earlier = WadBytes(Level("MAP05", "earlier"));
  ForEachCase(cases, [&](const Case& c) {
    WriteFile(dir_ / "pack.wad", earlier);
    const ProgramResult built =
        Build("output = pack.wad\nMAP01=levels.wad\n" + c.line + "\n", c.options);
    EXPECT_EQ(built.status, c.status);
    EXPECT_NE(built.err.find(c.says), std::string::npos) << built.err;
    EXPECT_EQ(ReadFile(dir_ / "pack.wad"), earlier);
  });
}

TEST_F(MediaBuild, ALevelTrackNoSlotPlaysIsSaidAndAMakeRuleNamesTheFiles) {
  const ProgramResult built = Build(
      "output = pack.wad\nMAP01=levels.wad\n"
      "lump D_STALKS = theme.mid\nsky MAP01 = rgb.bmp\n",
      {"--iwad", kIwad, "-M", "pack.d"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.err.find("pack.txt:3: D_STALKS is a level's track, but no slot of the pack "
                           "plays it"),
            std::string::npos)
      << built.err;
  EXPECT_NE(built.err.find("only a UMAPINFO lump (--umapinfo) makes the slot use it"),
            std::string::npos)
      << built.err;
  const std::string rule = ReadFile(dir_ / "pack.d");
  EXPECT_NE(rule.find("theme.mid"), std::string::npos) << rule;
  EXPECT_NE(rule.find("rgb.bmp"), std::string::npos) << rule;
}

TEST_F(MediaBuild, APreviewIsWrittenForABuildThatSucceedsOnly) {
  const ProgramResult built = Build("output = pack.wad\nMAP01=levels.wad\n",
                                    {"--dry-run", "--json", "--preview", "sheet.png"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find(R"("preview": "sheet.png")"), std::string::npos) << built.out;
  EXPECT_EQ(ReadFile(dir_ / "sheet.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pack.wad"));
  const ProgramResult failed = Build("output = pack.wad\nMAP01=levels.wad\nlump X = none.png\n",
                                     {"--preview", "failed.png"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "failed.png"));
}

TEST_F(MediaBuild, ProgressIsOneLineOnATerminalAndNothingElsewhere) {
  const std::string recipe =
      "output = pack.wad\nMAP01=levels.wad\nlump A = rgb.bmp\n"
      "lump DSB = sfx/beep.wav\n";
  const ProgramResult piped = Build(recipe);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "util-linux's script is not here";
  // script(1) gives the build a terminal of its own; what the build writes comes back.
  const ProgramResult terminal =
      RunProgram({"/usr/bin/script", "-qec", BuildTool() + " --slots pack.txt", "/dev/null"},
                 ProgramOptions{dir_.Path(), {}, 60});
  ASSERT_EQ(terminal.status, 0) << terminal.out;
  EXPECT_NE(terminal.out.find("\rcairnmill-build: importing 1 of 2: rgb.bmp"), std::string::npos)
      << terminal.out;
  EXPECT_NE(terminal.out.find("importing 2 of 2: sfx/beep.wav"), std::string::npos);
  EXPECT_EQ(terminal.out.find('\n'), std::string::npos) << "one line, rewritten in place";
}

}  // namespace
}  // namespace cairnmill

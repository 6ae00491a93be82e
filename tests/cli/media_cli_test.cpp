// cairnmill-build brings files into the pack from the recipe: the lump, flat, patch,
// texture and sky lines of a slot file and their options, read back from the PWAD by the
// tests' own parser. A failed import names the recipe's line and the file, and writes
// nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <map>
#include <set>

#include "support/memory_limit.h"
#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

// Ends in a slash because the tests append bare file names to it; the same holds for kGamesFolder
// on the next line.
const std::string kFixtures = std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/";
const std::string kIwad = kGamesFolder + "freedoom2.wad";

// An 8-bit mono WAV of `count` samples at `rate`.
std::string Wav(int rate, int count) {
  // Samples are unsigned 8-bit, so 128 is silence: the values climb from 128 to 177 and start
  // again, a sawtooth that is easy to tell from an empty sound.
  std::string samples;
  for (int i = 0; i < count; ++i) samples += char(128 + (i % 50));
  // The RIFF size leaves out its own 8-byte header: 4 bytes of "WAVE", 24 of the fmt chunk and 8
  // of the data header make 36, so 300 samples give 336. With one channel of one byte per sample,
  // the byte rate equals the sample rate and the block size is 1. An odd count would also need a
  // padding byte to be a well-formed RIFF file.
  return "RIFF" + Int32Bytes(36 + count) + "WAVEfmt " + Int32Bytes(16) + Int16Bytes(1) +
         Int16Bytes(1) + Int32Bytes(rate) + Int32Bytes(rate) + Int16Bytes(1) + Int16Bytes(8) +
         "data" + Int32Bytes(count) + samples;
}

// The bytes hold NULs, so each part is built with its length (14, and 8 after the tag); a plain
// literal would end at the first NUL. Change a length together with its bytes.
const std::string kMidi =
    std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" + std::string("\0\0\0\4\0\xFF\x2F\0", 8);

// Runs the build tool in a temporary folder holding one level and a handful of media files, then
// reads the resulting PWAD back. Recipes can name the files relatively because the tool's working
// directory is that folder.
class MediaBuild : public ::testing::Test {
 protected:
  // The fixtures are copied in under their own names, so an expected message can hold a bare file
  // name rather than a path that depends on the source tree.
  void SetUp() override {
    WriteFile(dir_ / "levels.wad", WadBytes(Level("MAP01", "one")));
    for (const char* name : {"rgba_grab.png", "flat.png", "flat_wrong_size.png",
                             "colour_type_5.png", "rgb.bmp", "indexed.gif"})
      std::filesystem::copy_file(kFixtures + name, dir_ / name);
    std::filesystem::create_directories(dir_ / "sfx");
    // 300 samples at 11025 Hz; the sound's expected header and size in the first test come from
    // these two numbers.
    WriteFile(dir_ / "sfx/beep.wav", Wav(11025, 300));
    WriteFile(dir_ / "theme.mid", kMidi);
  }

  // Saves the recipe as pack.txt, replacing that of an earlier call, which is why the expected
  // messages start with "pack.txt:" and a line number. The recipe or the options must name the
  // output.
  ProgramResult Build(const std::string& recipe, std::vector<std::string> options = {}) {
    WriteFile(dir_ / "pack.txt", recipe);
    std::vector<std::string> arguments{BuildTool(), "--slots", "pack.txt"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }

  // Keyed by name, so of several lumps with one name the last one stays, and the order of the
  // directory is lost; Names() keeps both order and repeats.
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

// Reads a signed little-endian 16-bit number: the bytes FB FF give 0xFFFB, that is -5, as picture
// offsets need. The casts to uint8_t stop a high byte from spreading its sign bit over the result,
// and at() throws on a lump that is too short instead of reading past its end.
int Le16(const std::string& b, size_t at) {
  return int16_t(uint8_t(b.at(at)) | uint8_t(b.at(at + 1)) << 8);
}

// One recipe with a line of each kind is built once, and the result is looked at in three steps:
// the order of the lumps, the converted contents, then the texture tables. --iwad supplies the
// tables that the texture and sky lines extend; --umapinfo makes the sky take effect in its slot.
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
  // Skips the six entries ahead of UMAPINFO, where the level lies; the number must follow any
  // change in how many lumps Level() makes. SKYMAP01 comes from the last line of the recipe, yet
  // stands before PP_END, since it joins the patch block that MYWALL1 opened.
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
  // A sound lump starts with its format (3), rate and sample count, 2 + 2 + 4 bytes. The rate is
  // that of the WAV, so nothing was resampled.
  EXPECT_EQ(lumps["DSPISTOL"].substr(0, 8), Int16Bytes(3) + Int16Bytes(11025) + Int32Bytes(300));
  // 8 bytes of header and 300 samples: no padding is put around the sound.
  EXPECT_EQ(lumps["DSPISTOL"].size(), 308u);
  // MIDI goes in byte for byte, with no conversion to MUS.
  EXPECT_EQ(lumps["D_RUNNIN"], kMidi);
  // A flat is 64 x 64 pixels of one byte with no header, hence 4096.
  EXPECT_EQ(lumps["MYFLAT1"].size(), 4096u);
  EXPECT_NE(lumps["UMAPINFO"].find("skytexture = \"SKYMAP01\""), std::string::npos)
      << lumps["UMAPINFO"];

  // TEXTURE1 is the game's with the two new textures after it, each of its one patch,
  // as wide and tall as the patch, the patch found by PNAMES.
  const std::string& pnames = lumps["PNAMES"];
  // PNAMES is a 4-byte count followed by names of 8 bytes, so index 2 starts at 4 + 16 = 20. Short
  // names are padded with NULs, where c_str() cuts them; a name of the full 8 letters, such as
  // SKYMAP01, has no NUL and is bounded by substr().
  const auto patchName = [&](int index) {
    return std::string(pnames.substr(4 + 8 * size_t(index), 8).c_str());
  };
  const std::string& table = lumps["TEXTURE1"];
  // TEXTURE1 starts with the number of textures, then one 4-byte offset for each, counted from the
  // start of the lump.
  const int count = Int32At(table, 0);
  std::map<std::string, std::array<int, 4>> found;  // width, height, patches, patch index
  for (int i = 0; i < count; ++i) {
    const size_t at = size_t(Int32At(table, 4 + 4 * size_t(i)));
    // Within a texture's record the name takes bytes 0 to 7, the width is at 12, the height at 14
    // and the number of patches at 20. The first patch's record starts at 22 with its x and y
    // origin, which puts its PNAMES index at 26.
    found[std::string(table.substr(at, 8).c_str())] = {Le16(table, at + 12), Le16(table, at + 14),
                                                       Le16(table, at + 20), Le16(table, at + 26)};
  }
  const std::string game = ReadFile(kIwad);
  for (const ParsedEntry& entry : ParseWad(game).entries) {
    if (entry.Name() == "TEXTURE1") {
      // The two extra textures are MYWALL, from the texture line, and SKYMAP01, which the sky line
      // makes without a texture line of its own.
      EXPECT_EQ(count, Int32At(LumpBytes(game, entry), 0) + 2);
    }
  }
  // Asserted before the lookups below, since operator[] would add a missing texture as four zeros
  // and the failures would then point at sizes and patches instead.
  ASSERT_TRUE(found.contains("MYWALL"));
  ASSERT_TRUE(found.contains("SKYMAP01"));
  // 10 x 3 is the size of rgb.bmp, which the texture takes over from its patch MYWALL1.
  EXPECT_EQ(found["MYWALL"][0], 10);
  EXPECT_EQ(found["MYWALL"][1], 3);
  EXPECT_EQ(found["MYWALL"][2], 1);
  EXPECT_EQ(patchName(found["MYWALL"][3]), "MYWALL1");
  EXPECT_EQ(patchName(found["SKYMAP01"][3]), "SKYMAP01");
  // The width of indexed.gif, the sky's picture.
  EXPECT_EQ(found["SKYMAP01"][0], 7);
}

// The same pack is asked for twice, by recipe lines and by command-line options, and the two files
// must be equal to the byte, so the order of the lumps counts too. Keep the options in the order
// of the lines.
TEST_F(MediaBuild, OptionsAndLinesMakeTheSameLumps) {
  ASSERT_EQ(Build("output = a.wad\nMAP01=levels.wad\nlump TITLEPIC = rgba_grab.png\n"
                  "flat F1 = flat.png\nlump DSBEEP = sfx/beep.wav\n")
                .status,
            0);
  // Also covers the spellings an option may have: the value as a separate argument or after '=',
  // where the second '=' in --flat=F1=flat.png parts name from file, and a lower-case dsbeep that
  // must come out as DSBEEP.
  const ProgramResult options =
      Build("MAP01=levels.wad\n", {"-o", "b.wad", "--lump", "TITLEPIC=rgba_grab.png",
                                   "--flat=F1=flat.png", "--lump", "dsbeep=sfx/beep.wav"});
  ASSERT_EQ(options.status, 0) << options.err;
  EXPECT_EQ(ReadFile(dir_ / "a.wad"), ReadFile(dir_ / "b.wad"));
}

// Runs each faulty recipe over an earlier pack and checks the exit status, the message and that
// the pack is unchanged.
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
    // Put back before every case, so that a case that did replace the pack cannot make the
    // following ones fail as well.
    WriteFile(dir_ / "pack.wad", earlier);
    const ProgramResult built =
        Build("output = pack.wad\nMAP01=levels.wad\n" + c.line + "\n", c.options);
    EXPECT_EQ(built.status, c.status);
    EXPECT_NE(built.err.find(c.says), std::string::npos) << built.err;
    EXPECT_EQ(ReadFile(dir_ / "pack.wad"), earlier);
  });
}

// Paths relative to the folder, with those in subfolders such as sfx included. A set, because the
// order in which a directory is walked is unspecified and two listings must compare equal.
std::set<std::string> FolderNames(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    names.insert(entry.path().lexically_relative(folder).string());
  return names;
}

// Damaged, cut-short, huge-headed and wrong-kind files, as users and attackers give them:
// each refused with the recipe's line, the file and what is wrong; the earlier pack stays
// as it was and nothing new is left in the folder.
TEST_F(MediaBuild, HostileAndCarelessFilesAreRefusedAndLeaveEverythingAsItWas) {
  // The copies get a prefix that keeps them apart from the fixture's own files: cut.gif becomes
  // hostile_cut.gif. A new file in that folder is copied without further work, but is tested only
  // once a case below names it.
  for (const auto& entry : std::filesystem::directory_iterator(kFixtures + "hostile"))
    std::filesystem::copy_file(entry.path(),
                               dir_ / ("hostile_" + entry.path().filename().string()));
  // Has no extension either, so neither its name nor its contents tell what it is.
  WriteFile(dir_ / "empty", "");
  struct Case {
    const char* what;
    std::string line;
    std::string says;
  };
  // The expected text may be any part of the message, since it is searched for and not compared
  // whole. The same BMP appears both as a picture and as a flat, because the two have different
  // size rules and so different refusals.
  const Case cases[] = {
      {"a deflate block of the reserved type (it crashed the build)",
       "lump TITLEPIC = hostile_reserved_block.png",
       "pack.txt:3: hostile_reserved_block.png: damaged PNG: IDAT: invalid block type"},
      {"a PNG whose CRC does not hold", "patch P1 = hostile_bad_crc.png",
       "pack.txt:3: hostile_bad_crc.png: damaged PNG: IDAT: CRC error"},
      {"half a GIF", "lump TITLEPIC = hostile_cut.gif",
       "pack.txt:3: hostile_cut.gif: damaged GIF: the file is cut short"},
      {"half a BMP", "patch P1 = hostile_cut.bmp",
       "pack.txt:3: hostile_cut.bmp: damaged BMP: the file is cut short"},
      {"a 70-byte BMP of 23170 x 23170", "lump TITLEPIC = hostile_huge.bmp",
       "pack.txt:3: hostile_huge.bmp: a picture of 23170 x 23170 pixels is larger than a Doom "
       "picture can be"},
      {"a 35-byte GIF of 16383 x 16383", "sky MAP01 = hostile_huge.gif",
       "pack.txt:3: hostile_huge.gif: a picture of 16383 x 16383 pixels is larger"},
      {"the huge BMP as a flat", "flat F1 = hostile_huge.bmp",
       "pack.txt:3: hostile_huge.bmp: a flat is 64 x 64 pixels; this picture is 23170 x 23170"},
      {"an empty file as TITLEPIC", "lump TITLEPIC = empty",
       "pack.txt:3: empty: TITLEPIC is read as a picture, so it takes a PNG, GIF, BMP or Doom "
       "picture; this is an empty file"},
      {"an empty lump file as TITLEPIC", "lump TITLEPIC = hostile_empty.lmp",
       "pack.txt:3: hostile_empty.lmp: TITLEPIC is read as a picture"},
      {"a WAV as TITLEPIC", "lump TITLEPIC = sfx/beep.wav",
       "pack.txt:3: sfx/beep.wav: TITLEPIC is read as a picture, so it takes a PNG, GIF, BMP or "
       "Doom picture; this is a sound file"},
      {"a PNG as music", "lump D_RUNNIN = rgba_grab.png",
       "pack.txt:3: rgba_grab.png: D_RUNNIN is read as music, so it takes a MUS or MIDI file; "
       "this is a picture file"},
      {"a PNG as a sound", "lump DSPISTOL = rgba_grab.png",
       "pack.txt:3: rgba_grab.png: DSPISTOL is read as a sound, so it takes a WAV, FLAC, Ogg or "
       "DMX sound; this is a picture file"},
      {"MIDI as a sound", "lump DSPISTOL = theme.mid", "this is music"},
      {"a WAV as a PC speaker sound", "lump DPPISTOL = sfx/beep.wav",
       "DPPISTOL is read as a PC speaker sound, so it takes a PC speaker sound of format 0"},
      {"a WAV of no samples", "lump DSPISTOL = hostile_empty.wav",
       "pack.txt:3: hostile_empty.wav: the sound holds no samples"},
      {"a WAV cut short", "lump DSPISTOL = hostile_cut.wav",
       "pack.txt:3: hostile_cut.wav: the WAV file is cut short"},
  };
  const std::string earlier = WadBytes(Level("MAP05", "earlier"));
  ForEachCase(cases, [&](const Case& c) {
    WriteFile(dir_ / "pack.wad", earlier);
    // Written here and not through Build(), which would save pack.txt after the listing below was
    // taken; in the first case the recipe itself would then count as a new file.
    WriteFile(dir_ / "pack.txt", "output = pack.wad\nMAP01=levels.wad\n" + c.line + "\n");
    const std::set<std::string> before = FolderNames(dir_.Path());
    const ProgramResult built =
        RunProgram({BuildTool(), "--slots", "pack.txt"}, ProgramOptions{dir_.Path(), {}, 60});
    EXPECT_EQ(built.status, 1) << built.err;
    EXPECT_NE(built.err.find(c.says), std::string::npos) << built.err;
    EXPECT_EQ(ReadFile(dir_ / "pack.wad"), earlier);
    // Catches temporary files left behind and files removed, by name; of the contents, just
    // pack.wad is compared, on the line above.
    EXPECT_EQ(FolderNames(dir_.Path()), before);
  });
}

// The huge header is refused from the header: the build needs neither the memory nor the
// time its pixels would take (4.2 GB for 10 s before).
TEST_F(MediaBuild, AHugePictureHeaderIsRefusedWithinASmallMemoryAndTime) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  std::filesystem::copy_file(kFixtures + "hostile/huge.bmp", dir_ / "huge.bmp");
  WriteFile(dir_ / "pack.txt", "output = pack.wad\nMAP01=levels.wad\nlump TITLEPIC = huge.bmp\n");
  ProgramOptions options{dir_.Path(), {}, 60};
  // 23170 x 23170 is 536,848,900 pixels, so even at one byte each they would not fit in the
  // 268,435,456 bytes allowed. The 2 are seconds of processor time, while the 60 above limits the
  // whole run; a build ended by the limit would not exit with status 1.
  options.limits = {{RLIMIT_AS, rlim_t{256} << 20}, {RLIMIT_CPU, 2}};
  const ProgramResult built = RunProgram({BuildTool(), "--slots", "pack.txt"}, options);
  EXPECT_EQ(built.status, 1) << built.err;
  EXPECT_NE(built.err.find("is larger than a Doom picture can be"), std::string::npos) << built.err;
}

// A file larger than a lump can hold is refused from its size, before any of it is read
// (a 3 GB file took 6.3 GB before): a sparse one of 2 GiB, under a 256 MiB limit.
TEST_F(MediaBuild, AFileLargerThanALumpIsRefusedFromItsSize) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  WriteFile(dir_ / "huge.lmp", "");
  // Growing the file leaves a hole instead of written data, so it takes next to no disk space
  // where the file system supports that. 1 << 31 is 2147483648, one byte more than the signed
  // 32-bit size of a WAD entry can state; as a plain int the shift would not fit.
  std::filesystem::resize_file(dir_ / "huge.lmp", uintmax_t{1} << 31);
  WriteFile(dir_ / "pack.txt", "output = pack.wad\nMAP01=levels.wad\nlump BIG = huge.lmp\n");
  ProgramOptions options{dir_.Path(), {}, 60};
  options.limits = {{RLIMIT_AS, rlim_t{256} << 20}, {RLIMIT_CPU, 2}};
  const ProgramResult built = RunProgram({BuildTool(), "--slots", "pack.txt"}, options);
  EXPECT_EQ(built.status, 1) << built.err;
  EXPECT_NE(built.err.find("pack.txt:3: huge.lmp: a file of 2147483648 bytes is larger than a "
                           "lump can hold (2147483647 at most)"),
            std::string::npos)
      << built.err;
  // There is no earlier pack in this test, so the refused build must not have created one, not
  // even an empty file.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pack.wad"));
}

// A file whose size the system gives as 0 is read to its end, as /proc's are.
TEST_F(MediaBuild, AFileOfNoStatedSizeIsReadToItsEnd) {
  // Read first and required not to be empty, or the comparison at the end could pass with a lump
  // of no bytes.
  const std::string version = ReadFile("/proc/version");
  ASSERT_FALSE(version.empty());
  WriteFile(dir_ / "pack.txt",
            "output = pack.wad\nMAP01=levels.wad\nlump KERNEL = /proc/version\n");
  const ProgramResult built =
      RunProgram({BuildTool(), "--slots", "pack.txt"}, ProgramOptions{dir_.Path(), {}, 60});
  ASSERT_EQ(built.status, 0) << built.err;
  // KERNEL is not a name with a format of its own, so the text must arrive unchanged.
  EXPECT_EQ(Lumps("pack.wad")["KERNEL"], version);
}

// Both remarks are warnings: the build still ends with status 0. D_STALKS is the track of MAP02 in
// Doom II, and this pack fills just MAP01. The sky is given without --umapinfo, so its texture is
// made but nothing ties it to the slot.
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
  // Files brought in by media lines are inputs of the pack too; if the rule left them out, make
  // would not rebuild after a change to one of them.
  const std::string rule = ReadFile(dir_ / "pack.d");
  EXPECT_NE(rule.find("theme.mid"), std::string::npos) << rule;
  EXPECT_NE(rule.find("rgb.bmp"), std::string::npos) << rule;
}

// With --dry-run the sheet is written but the pack is not. In the second build a missing file
// makes the import fail, and then no sheet may appear either.
TEST_F(MediaBuild, APreviewIsWrittenForABuildThatSucceedsOnly) {
  const ProgramResult built = Build("output = pack.wad\nMAP01=levels.wad\n",
                                    {"--dry-run", "--json", "--preview", "sheet.png"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_NE(built.out.find(R"("preview": "sheet.png")"), std::string::npos) << built.out;
  // The 8 bytes with which any PNG file begins.
  EXPECT_EQ(ReadFile(dir_ / "sheet.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pack.wad"));
  const ProgramResult failed = Build("output = pack.wad\nMAP01=levels.wad\nlump X = none.png\n",
                                     {"--preview", "failed.png"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "failed.png"));
}

// The picture of a pack of a UDMF level beside a Doom one, read back by python3's zlib:
// paletted, every row under filter 0, and lines drawn in the map area of both cells.
TEST_F(MediaBuild, APreviewDrawsUdmfLevelsAsItDrawsDoomOnes) {
  std::string text = "namespace = \"zdoom\";\n";
  for (const auto& [x, y] :
       std::vector<std::pair<int, int>>{{0, 0}, {640, 0}, {640, 480}, {0, 480}})
    text += "vertex { x = " + std::to_string(x) + ".0; y = " + std::to_string(y) + ".0; }\n";
  // Each line joins a corner to the next, and the modulo closes the rectangle: the last runs from
  // 3 back to 0. The four share the single sidedef added below.
  for (int i = 0; i < 4; ++i)
    text += "linedef { v1 = " + std::to_string(i) + "; v2 = " + std::to_string((i + 1) % 4) +
            "; sidefront = 0; }\n";
  text += "sidedef { sector = 0; }\nsector { heightceiling = 128; }\n";
  WriteFile(dir_ / "udmf.wad", WadBytes({{"MAP02", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}}));
  const ProgramResult built =
      Build("output = pack.wad\nMAP01=" + kIwad + "\nMAP02=udmf.wad\n", {"--preview", "sheet.png"});
  ASSERT_EQ(built.status, 0) << built.err;
  // Walks the chunks after the 8-byte signature; each takes 12 bytes besides its data, for length,
  // kind and CRC. The joined IDAT unpacks to rows of width + 1 bytes, the first being the filter
  // and the rest one palette index per pixel. drawn() counts the pixels that are not index 0 in
  // the top 300 rows of a cell, leaving out 8 columns on either side; the second cell starts at
  // column 400.
  const std::string program = R"(
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
at, chunks = 8, {}
while at < len(data):
    size, kind = struct.unpack(">I4s", data[at:at + 8])
    chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + size]
    at += 12 + size
width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
rows = zlib.decompress(chunks[b"IDAT"])
stride = width + 1
filters = {rows[y * stride] for y in range(height)}
def drawn(left):
    return sum(1 for y in range(300) for x in range(left + 8, left + 392)
               if rows[y * stride + 1 + x] != 0)
print(width, height, depth, colour, len(chunks[b"PLTE"]) // 3, sorted(filters), drawn(0) > 1000,
      drawn(400) > 1000)
)";
  const ProgramResult read = RunProgram({"/usr/bin/python3", "-c", program, dir_ / "sheet.png"});
  ASSERT_EQ(read.status, 0) << read.err;
  // 800 x 384 pixels, 8 bits deep, colour type 3 (paletted), 9 palette colours, filter 0 alone,
  // and over 1000 drawn pixels in both cells. A change to the sheet's layout or palette changes
  // this line, and the offsets in the script with it.
  EXPECT_EQ(read.out, "800 384 8 3 9 [0] True True\n");
}

TEST_F(MediaBuild, ProgressIsOneLineOnATerminalAndNothingElsewhere) {
  const std::string recipe =
      "output = pack.wad\nMAP01=levels.wad\nlump A = rgb.bmp\n"
      "lump DSB = sfx/beep.wav\n";
  // RunProgram collects stderr without a terminal, so a successful build must leave it empty:
  // progress must not end up in logs.
  const ProgramResult piped = Build(recipe);
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  // Checked after the piped half, which therefore runs on machines without script too. Of its
  // flags, -q drops script's own messages, -e passes on the build's exit status, without which the
  // assertion below would prove nothing, and -c gives the command; the transcript goes to
  // /dev/null.
  if (access("/usr/bin/script", X_OK) != 0) GTEST_SKIP() << "util-linux's script is not here";
  // script(1) gives the build a terminal of its own; what the build writes comes back.
  const ProgramResult terminal =
      RunProgram({"/usr/bin/script", "-qec", BuildTool() + " --slots pack.txt", "/dev/null"},
                 ProgramOptions{dir_.Path(), {}, 60});
  ASSERT_EQ(terminal.status, 0) << terminal.out;
  // The carriage return takes the cursor back to the start of the line, so each message overwrites
  // the one before. The total is 2 because the two lump files are counted and the level is not.
  EXPECT_NE(terminal.out.find("\rcairnmill-build: importing 1 of 2: rgb.bmp"), std::string::npos)
      << terminal.out;
  EXPECT_NE(terminal.out.find("importing 2 of 2: sfx/beep.wav"), std::string::npos);
  EXPECT_EQ(terminal.out.find('\n'), std::string::npos) << "one line, rewritten in place";
}

}  // namespace
}  // namespace cairnmill

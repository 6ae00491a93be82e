// The compatibility level of a pack: --complevel and `complevel =` write a COMPLVL lump
// and warn for each level that needs more; --check and --list say what each level needs;
// without the option the pack's bytes are as they were.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

// Runs the build tool as a separate program in a temporary folder and compares its exit status,
// its printed text and the COMPLVL lumps of the packs it writes. The fixture first writes a small
// maps.wad whose three levels differ only in one line special; the tests choose slots from it and
// build, check or list. Expected messages are mostly compared whole, so a change of wording in the
// tool has to be made here too. Two tests also need Freedoom's Doom II IWAD and fail without it.
const std::string kFreedoom2 = kGamesFolder + "freedoom2.wad";

// Seven 16-bit fields make one 14-byte LINEDEFS record: both vertices 0, the flags, the special,
// tag 0, right side 0, and -1 for no left side.
std::string Line(int flags, int special) {
  return Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(flags) + Int16Bytes(special) + Int16Bytes(0) +
         Int16Bytes(0) + Int16Bytes(-1);
}

// A level of zero-byte records but one line with `special`.
std::vector<TestLump> LevelWith(const std::string& map, int special) {
  // The record counts agree: one 14-byte line and 14 * 3 zero bytes make four lines, beside four
  // 30-byte sides, four 4-byte vertices and one 26-byte sector. Zero bytes are valid indices here,
  // since record 0 exists in each lump referred to. The one thing is a player 1 start (type 1),
  // with flags 7 for all skills.
  return {{map, ""},
          {"THINGS", Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(1) + Int16Bytes(7)},
          {"LINEDEFS", Line(1, special) + std::string(14 * 3, '\0')},
          {"SIDEDEFS", std::string(4 * 30, '\0')},
          {"VERTEXES", std::string(16, '\0')},
          {"SECTORS", std::string(26, '\0')},
          {"BLOCKMAP", std::string(64, '\0')}};
}

// The bytes of each lump of that name in a WAD, in order.
std::vector<std::string> Named(const std::string& wad, std::string_view name) {
  // Collects every match, not just the first, so a comparison with a one-element list also fails
  // on a duplicate lump, and an empty list means there is none.
  std::vector<std::string> found;
  const ParsedWad parsed = ParseWad(wad);
  for (const ParsedEntry& entry : parsed.entries)
    if (NameIs(entry.name, name)) found.push_back(LumpBytes(wad, entry));
  return found;
}

class Complevel : public ::testing::Test {
 protected:
  void SetUp() override {
    // The specials set what the tests expect: 0 needs nothing above vanilla, 242 needs boom and
    // 1024 needs mbf21.
    WriteFile(dir_ / "maps.wad", WadBytes(Concat({LevelWith("MAP01", 0), LevelWith("MAP02", 242),
                                                  LevelWith("MAP03", 1024)})));
  }
  // The tool runs inside dir_, so tests pass bare file names, and the messages they expect repeat
  // those names.
  ProgramResult Build(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }
  std::string Out(const std::string& name = "pack.wad") { return ReadFile(dir_ / name); }
  TempFolder dir_;
};

TEST_F(Complevel, TheLumpNamesTheLevelAndEachLevelAboveItIsSaid) {
  // With auto the lump takes the highest need among the chosen slots, in either letter case. A
  // level named outright is kept: vanilla is not raised, though MAP02 and MAP03 each get a
  // warning, and mbf is not lowered to the boom that special 242 needs.
  const struct {
    std::vector<std::string> slots;
    const char* level;
    const char* lump;
    std::vector<std::string> warnings;
  } cases[] = {
      {{"MAP01=maps.wad"}, "auto", "vanilla", {}},
      {{"MAP01=maps.wad", "MAP02=maps.wad"}, "auto", "boom", {}},
      {{"MAP01=maps.wad", "MAP02=maps.wad", "MAP03=maps.wad"}, "AUTO", "mbf21", {}},
      {{"MAP01=maps.wad", "MAP02=maps.wad", "MAP03=maps.wad"},
       "vanilla",
       "vanilla",
       {"MAP02 (maps.wad:MAP02): needs complevel boom (Boom's line special 242), above the "
        "pack's vanilla",
        "MAP03 (maps.wad:MAP03): needs complevel mbf21 (MBF21's scroller, line special 1024), "
        "above the pack's vanilla"}},
      {{"MAP05=maps.wad:MAP02"}, "mbf", "mbf", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments{"--complevel", c.level, "-o", "pack.wad"};
    arguments.insert(arguments.end(), c.slots.begin(), c.slots.end());
    const ProgramResult built = Build(arguments);
    // Levels above the named one only warn; the build still succeeds.
    ASSERT_EQ(built.status, 0) << built.err;
    EXPECT_EQ(Named(Out(), "COMPLVL"), std::vector<std::string>{c.lump}) << c.level;
    std::string said;
    for (const std::string& warning : c.warnings)
      said += "cairnmill-build: warning: " + warning + "\n";
    // The whole error output is compared, so a row without warnings demands silence.
    EXPECT_EQ(built.err, said) << c.level;
  }
}

TEST_F(Complevel, WithoutTheOptionThePackIsAsBefore) {
  ASSERT_EQ(Build({"-o", "plain.wad", "MAP02=maps.wad"}).status, 0);
  EXPECT_TRUE(Named(Out("plain.wad"), "COMPLVL").empty());
  // The lump is the pack's last, after everything it held before.
  ASSERT_EQ(Build({"--complevel", "boom", "-o", "pack.wad", "MAP02=maps.wad"}).status, 0);
  const ParsedWad plain = ParseWad(Out("plain.wad"));
  const ParsedWad marked = ParseWad(Out());
  ASSERT_EQ(marked.entries.size(), plain.entries.size() + 1);
  EXPECT_TRUE(NameIs(marked.entries.back().name, "COMPLVL"));
}

TEST_F(Complevel, ASlotFileNamesItAndTheCommandLineWins) {
  WriteFile(dir_ / "pack.txt", "output = pack.wad\ncomplevel = MBF\nMAP01 = maps.wad:MAP02\n");
  ASSERT_EQ(Build({"@pack.txt"}).status, 0);
  EXPECT_EQ(Named(Out(), "COMPLVL"), std::vector<std::string>{"mbf"});
  // The slot file still supplies the output and the level; only its mbf gives way to boom.
  ASSERT_EQ(Build({"@pack.txt", "--complevel", "boom"}).status, 0);
  EXPECT_EQ(Named(Out(), "COMPLVL"), std::vector<std::string>{"boom"});

  // A row with `file` has its mistake in the slot file, reported as bad.txt:2 for the second line;
  // nullptr marks a mistake in the arguments. In the third row --umapinfo is read as the next
  // option, not as a value, so the error says "needs" instead of "takes".
  const struct {
    std::vector<std::string> arguments;
    const char* file;
    const char* error;
  } refused[] = {
      {{"@bad.txt"},
       "output = x.wad\ncomplevel = doom\nMAP01 = maps.wad\n",
       "cairnmill-build: bad.txt:2: complevel takes auto, vanilla, boom, mbf or mbf21\n"},
      {{"--complevel", "prboom", "-o", "x.wad", "MAP01=maps.wad"},
       nullptr,
       "cairnmill-build: --complevel takes auto, vanilla, boom, mbf or mbf21, not prboom (see "
       "cairnmill-build --help)\n"},
      {{"--complevel", "--umapinfo", "-o", "x.wad", "MAP01=maps.wad"},
       nullptr,
       "cairnmill-build: --complevel needs auto, vanilla, boom, mbf or mbf21 (see "
       "cairnmill-build --help)\n"},
      {{"--complevel", "boom", "--list", "maps.wad"},
       nullptr,
       "cairnmill-build: --complevel goes with a build (see cairnmill-build --help)\n"},
  };
  for (const auto& c : refused) {
    if (c.file != nullptr) WriteFile(dir_ / "bad.txt", c.file);
    const ProgramResult result = Build(c.arguments);
    EXPECT_NE(result.status, 0) << c.error;
    EXPECT_EQ(result.err, c.error);
  }
  // One look after the loop is enough: the rows that name an output all name x.wad.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.wad"));
}

// The check names each level above vanilla, ends with the pack's level, and holds a
// COMPLVL that names less against the pack.
TEST_F(Complevel, TheCheckSaysWhatEachLevelNeedsAndHoldsTheLumpToIt) {
  ASSERT_EQ(access(kFreedoom2.c_str(), R_OK), 0) << kFreedoom2 << " is missing";
  // Built without a level, so the closing "complevel boom" comes from the levels themselves:
  // MAP02's need is the highest. Needing boom is no failure, and the status stays 0.
  ASSERT_EQ(Build({"-o", "pack.wad", "MAP01=maps.wad", "MAP02=maps.wad"}).status, 0);
  const ProgramResult clean = Build({"--check", "--iwad", kFreedoom2, "pack.wad"});
  EXPECT_EQ(clean.status, 0) << clean.out;
  EXPECT_EQ(clean.out,
            "pack.wad: MAP02: complevel boom (Boom's line special 242)\n"
            "pack.wad: 2 levels checked against " +
                kFreedoom2 + ", 0 lacking; complevel boom\n");
  // The build accepts the low level with status 0; it is the check that turns the mismatch into
  // status 1.
  ASSERT_EQ(
      Build({"--complevel", "vanilla", "-o", "low.wad", "MAP01=maps.wad", "MAP02=maps.wad"}).status,
      0);
  const ProgramResult low = Build({"--check", "--iwad", kFreedoom2, "low.wad"});
  EXPECT_EQ(low.status, 1);
  EXPECT_NE(low.out.find("low.wad: COMPLVL says vanilla, but MAP02: Boom's line special 242 "
                         "needs boom\n"),
            std::string::npos)
      << low.out;
}

TEST_F(Complevel, TheListingSaysWhatEachLevelNeeds) {
  const ProgramResult listed = Build({"--list", "maps.wad"});
  ASSERT_EQ(listed.status, 0) << listed.err;
  // The first two strings run on into the next level's name, which ties each complevel line to its
  // level: it must be the last line before that name.
  for (const char* line : {"\n  complevel: vanilla\nMAP02",
                           "\n  complevel: boom (Boom's line "
                           "special 242)\nMAP03",
                           "\n  complevel: mbf21 (MBF21's scroller, line special 1024)\n"})
    EXPECT_NE(listed.out.find(line), std::string::npos) << listed.out;
  const ProgramResult json = Build({"--list", "--json", "maps.wad"});
  EXPECT_NE(json.out.find("\"complevel\": {\"level\": \"boom\", \"reason\": \"Boom's line special "
                          "242\", \"family\": null}"),
            std::string::npos)
      << json.out;
}

// A moved MAP07's Arachnotron rule is Boom's switch 158: without a level named, the
// build says the pack needs Boom; with auto, the lump says so.
TEST_F(Complevel, TheArachnotronsBossActionNeedsBoom) {
  ASSERT_EQ(access(kFreedoom2.c_str(), R_OK), 0) << kFreedoom2 << " is missing";
  // MAP07 goes into slot MAP01, so its boss rule has to be written as a UMAPINFO bossaction.
  const std::string moved = "MAP01=" + kFreedoom2 + ":MAP07";
  const ProgramResult plain = Build({"--umapinfo", "--end-after-last", "-o", "pack.wad", moved});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find("): its UMAPINFO bossaction (arachnotron, 158, 667) is Boom's line "
                           "special 158, which no vanilla switch does: a game at complevel "
                           "vanilla never runs it; the pack needs complevel boom"),
            std::string::npos)
      << plain.err;
  const ProgramResult automatic =
      Build({"--umapinfo", "--end-after-last", "--complevel", "auto", "-o", "pack.wad", moved});
  ASSERT_EQ(automatic.status, 0) << automatic.err;
  // Under auto the pack is already marked boom, so the warning seen in the plain build must be
  // gone.
  EXPECT_EQ(automatic.err.find("bossaction (arachnotron"), std::string::npos) << automatic.err;
  EXPECT_EQ(Named(Out(), "COMPLVL"), std::vector<std::string>{"boom"});
}

}  // namespace
}  // namespace cairnmill

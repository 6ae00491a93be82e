// cairnmill-build as a user runs it: arguments, exit status, messages, and the same bytes
// as the interactive build.
#include <gtest/gtest.h>

#include "cli/run_program.h"
#include "compile/pwad_builder.h"
#include "support/headless.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

ProgramResult Tool(const TempFolder& dir, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuildTool());
  return RunProgram(arguments, ProgramOptions{dir.Path(), {}, 30});
}

int Lines(const std::string& text) {
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(CairnmillBuild, UsageErrorsExitTwoWithOneLine) {
  TempFolder dir;
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"E1M1=a.wad"},
      {"-o"},
      {"-o", "out", "--frobnicate"},
      {"-o", "out", "E4M1=a.wad"},
      {"-o", "out", "E1M0=a.wad"},
      {"-o", "out", "E1M1="},
      {"-o", "out", "E1M1=a.wad:E0M1"},  // see below
      {"-o", "out", "E1M1=a.wad", "e1m1=b.wad"},
      {"-o", "a", "-o", "b"},
      {"--list", "a.wad", "-o", "out"},
      {"--list"},
  };
  for (const auto& arguments : cases) {
    std::string shown;
    for (const auto& a : arguments) shown += a + " ";
    SCOPED_TRACE(shown);
    const ProgramResult result = Tool(dir, arguments);
    if (arguments.size() == 3 && arguments[2] == "E1M1=a.wad:E0M1") {
      // ":E0M1" names no level, so it is part of the file name: a build error, not usage.
      EXPECT_EQ(result.status, 1);
      EXPECT_NE(result.err.find("a.wad:E0M1"), std::string::npos) << result.err;
      continue;
    }
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(Lines(result.err), 1) << result.err;
    EXPECT_EQ(result.err.rfind("cairnmill-build: ", 0), 0u) << result.err;
    EXPECT_TRUE(result.out.empty());
  }
  EXPECT_TRUE(dir.Names().empty());
}

TEST(CairnmillBuild, HelpAndVersion) {
  TempFolder dir;
  const ProgramResult help = Tool(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: cairnmill-build -o OUT SLOT..."), std::string::npos);
  const ProgramResult version = Tool(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("cairnmill-build ", 0), 0u);
}

// The same slots through BuildPwad and through the command line give the same file.
TEST(CairnmillBuild, WritesWhatTheInteractiveBuildWrites) {
  TempFolder dir;
  WriteFile(dir / "doom.wad", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")}), "IWAD"));
  WriteFile(dir / "Mine.WAD",
            WadBytes(Concat({Level("E2M5", "c", {"THINGS"}), Level("E2M6", "d")})));

  LevelSlotTable slots;
  std::string outputWadName = "inter";
  std::vector<WadDirectoryEntry> outputDirectory;
  HeadlessPlatform headless;
  slots.At(3, 1) = LevelSlot{"doom", 1, 2, {}};
  slots.At(1, 1) = LevelSlot{"  MINE.WAD", 2, 5, {}};
  slots.At(1, 5) = LevelSlot{"doom", 1, 1, {}};
  BuildPwad({slots, outputWadName, outputDirectory, dir.Path()}, headless.platform);
  ASSERT_EQ(headless.bell.beeps, 0) << headless.TextAt(14, 12, 30);

  const ProgramResult result =
      Tool(dir, {"E3M1=doom:E1M2", "-o", "batch", "E1M1=Mine.WAD:E2M5", "E1M5=doom:E1M1"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_TRUE(result.err.empty()) << result.err;  // no progress when stderr is a file
  EXPECT_TRUE(result.out.empty());
  const std::string batch = ReadFile(dir / "batch.WAD");
  EXPECT_EQ(batch, ReadFile(dir / "inter.WAD"));
  // E1M1 has no BLOCKMAP, so it runs on into E2M6's marker.
  EXPECT_EQ(batch, ExpectedPwad(Join({Copied("E1M1", Level("E2M5", "c", {"THINGS"})),
                                      {{"E2M6", ""}},
                                      Copied("E1M5", Level("E1M1", "a")),
                                      Copied("E3M1", Level("E1M2", "b"))})));
}

TEST(CairnmillBuild, FailedBuildExitsOneNamingTheFileAndWritesNothing) {
  TempFolder dir;
  WriteFile(dir / "good.wad", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "text.wad", "hello");
  WriteFile(dir / "cut.wad", HeaderBytes("PWAD", 100, 12));
  WriteFile(dir / "old.wad", "earlier output");
  const struct {
    std::string slot;
    std::string output;
    std::string message;
  } cases[] = {
      {"E1M2=missing", "new",
       "cairnmill-build: missing.WAD: cannot read: No such file or directory\n"},
      {"E1M2=text.wad", "new", "cairnmill-build: text.wad: not an IWAD or PWAD\n"},
      {"E1M2=cut.wad:E1M1", "new",
       "cairnmill-build: cut.wad: damaged WAD: the directory reaches past the end of the file\n"},
      {"E1M2=text.wad", "old.wad", "cairnmill-build: text.wad: not an IWAD or PWAD\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    const ProgramResult result = Tool(dir, {"-o", c.output, "E1M1=good.wad", c.slot});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(ReadFile(dir / "old.wad"), "earlier output");
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"cut.wad", "good.wad", "old.wad", "text.wad"}));
  }
  WriteFile(dir / "game.wad", WadBytes(Level("E1M1", "a"), "IWAD"));
  const ProgramResult iwad = Tool(dir, {"-o", "game.wad", "E1M1=good.wad"});
  EXPECT_EQ(iwad.status, 1);
  EXPECT_EQ(iwad.err,
            "cairnmill-build: game.wad: cannot write: is an IWAD; it is never replaced\n");
}

TEST(CairnmillBuild, MissingLevelIsSkippedWithAWarning) {
  TempFolder dir;
  WriteFile(dir / "one.wad", WadBytes(Level("E1M1", "a")));
  const ProgramResult result = Tool(dir, {"-o", "out", "E1M1=one.wad", "E2M2=one.wad"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "cairnmill-build: warning: one.wad has no level E2M2; slot E2M2 left out\n");
  EXPECT_EQ(ReadFile(dir / "out.WAD"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
}

// On a terminal (here: the pseudo-terminal of util-linux's script) the slot being built
// is shown on one line that is cleared again; a warning starts a line of its own.
TEST(CairnmillBuild, ProgressShowsOnlyOnATerminal) {
  TempFolder dir;
  WriteFile(dir / "one.wad", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
  const std::string command = BuildTool() + " -o out E1M1=one.wad E2M9=one.wad E1M2=one.wad";
  const ProgramResult result = RunProgram({"/usr/bin/script", "-qec", command, "/dev/null"},
                                          ProgramOptions{dir.Path(), {}, 30});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("\rcairnmill-build: building E1M1\rcairnmill-build: building E1M2\r"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("building E1M3"), std::string::npos);  // unused slots are not shown
  EXPECT_NE(result.out.find("\r" + std::string(40, ' ') +
                            "\rcairnmill-build: warning: one.wad has no level E2M9"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(
      ReadFile(dir / "out.WAD"),
      ExpectedPwad(Join({Copied("E1M1", Level("E1M1", "a")), Copied("E1M2", Level("E1M2", "b"))})));
}

TEST(CairnmillBuild, ListShowsLevelsWithLumpsAndBytes) {
  TempFolder dir;
  const auto a = Level("E1M1", "a");
  const auto b = Level("E2M3", "b", {"THINGS", "LINEDEFS"});  // runs on into the E3M1 marker
  const auto c = Level("E3M1", "c", {"BLOCKMAP"});
  WriteFile(dir / "pack.wad", WadBytes(Concat({{{"PLAYPAL", "xyz"}}, a, b, c, {{"MAP01", ""}}})));
  const ProgramResult result = Tool(dir, {"--list", "pack"});
  EXPECT_EQ(result.status, 0) << result.err;
  size_t sizeA = 0;
  for (const auto& lump : a) sizeA += lump.data.size();
  const size_t sizeB = b[1].data.size() + b[2].data.size();
  char expected[400];
  std::snprintf(
      expected, sizeof expected,
      "pack.WAD: PWAD, 13 lumps, 3 levels\n"
      "E1M1 %6d lumps %12zu bytes\nE2M3 %6d lumps %12zu bytes\nE3M1 %6d lumps %12zu bytes\n",
      5, sizeA, 3, sizeB, 1, c[1].data.size());
  EXPECT_EQ(result.out, expected);
  const ProgramResult missing = Tool(dir, {"--list", "nothing.wad"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(Lines(missing.err), 1);
}

// Run from a folder that has been removed, relative names find nothing: they never
// resolve against another folder (here the root, where the same relative name exists).
TEST(CairnmillBuild, RelativeNamesInARemovedFolderFindNothing) {
  TempFolder dir;
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "OUT.WAD", "earlier");
  const std::string fromRoot = dir.Path().substr(1);  // dir's path without its leading "/"
  const std::string script =
      "mkdir gone && cd gone && rmdir ../gone && exec \"$0\" -o \"$1\" \"$2\"";
  const ProgramResult result = RunProgram(
      {"/bin/sh", "-c", script, BuildTool(), fromRoot + "/out", "E1M1=" + fromRoot + "/src"},
      ProgramOptions{dir.Path(), {}, 30});
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), "earlier");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
}

// Output that cannot be written is a failure, as for `ls > /dev/full`.
TEST(CairnmillBuild, StandardOutputThatCannotBeWrittenFails) {
  TempFolder dir;
  WriteFile(dir / "pack.wad", WadBytes(Level("E1M1", "a")));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--list", "pack"}, {"--help"}, {"--version"}}) {
    SCOPED_TRACE(arguments[0]);
    std::vector<std::string> argv{BuildTool()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const ProgramResult result = RunProgram(argv, ProgramOptions{dir.Path(), {}, 30}, "/dev/full");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "cairnmill-build: standard output: No space left on device\n");
  }
}

}  // namespace
}  // namespace cairnmill

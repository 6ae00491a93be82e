// cairnmill-build as a user runs it: arguments, exit status, messages, and the same bytes
// as the interactive build.
#include <gtest/gtest.h>

#include "prompts/pwad_builder.h"
#include "support/headless.h"
#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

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
      {"-o", "out"},  // no slot: nothing to build
      {"-o", "out", "E10M1=a.wad"},
      {"-o", "out", "MAP00=a.wad"},
      {"-o", "out", "MAP100=a.wad"},
      {"-o", "out", "E1M0=a.wad"},
      {"-o", "out", "E1M1="},
      {"-o", "out", "E1M1=a.wad:E0M1"},  // see below
      {"-o", "out", "E1M1=a.wad", "e1m1=b.wad"},
      {"-o", "out", "MAP07=a.wad", "map07=b.wad:E1M1"},
      {"-o", "a", "-o", "b"},
      {"--list", "a.wad", "-o", "out"},
      {"--list"},
      {"-o", "out", "--rename-clashes", "E1M1=a.wad"},  // renames only what is carried
      {"-o", "out", "--strict", "E1M1=a.wad"},          // a check needs the game
      {"-o", "out", "--with-resources", "--iwad"},
      {"-o", "out", "--iwad=", "E1M1=a.wad"},
      {"-o", "out", "--iwad", "a", "--iwad", "b", "E1M1=a.wad"},
      {"--check", "a.wad"},
      {"--check", "--iwad", "doom2.wad"},
      {"--check", "--iwad", "doom2.wad", "a.wad", "b.wad"},
      {"--check", "--iwad", "doom2.wad", "-o", "out", "a.wad"},
      {"--check", "--iwad", "doom2.wad", "--with-resources", "a.wad"},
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

// The same slots through BuildPwad and through the command line give the same file; with
// --dos-names the names are completed and found as the interactive tool finds them.
TEST(CairnmillBuild, WritesWhatTheInteractiveBuildWrites) {
  TempFolder dir;
  WriteFile(dir / "doom.wad", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")}), "IWAD"));
  WriteFile(dir / "Mine.WAD",
            WadBytes(Concat({Level("E2M5", "c", {"THINGS"}), Level("E2M6", "d")})));

  LevelSlotTable slots;
  std::string outputWadName = "inter";
  std::vector<WadDirectoryEntry> outputDirectory;
  HeadlessPlatform headless;
  slots.At(3, 1) = LevelSlot{"doom", 1, 2, {}, {}};
  slots.At(1, 1) = LevelSlot{"  MINE.WAD", 2, 5, {}, {}};
  slots.At(1, 5) = LevelSlot{"doom", 1, 1, {}, {}};
  BuildPwad({slots, outputWadName, outputDirectory, dir.Path()}, headless.platform);
  ASSERT_EQ(headless.bell.beeps, 0) << headless.TextAt(14, 12, 30);

  const ProgramResult result = Tool(dir, {"--dos-names", "E3M1=doom:E1M2", "-o", "batch",
                                          "E1M1=MINE.WAD:E2M5", "E1M5=doom:E1M1"});
  EXPECT_EQ(result.status, 0) << result.err;
  // No progress when stderr is a file: only the warnings about the levels' skies, which the
  // new episodes' replace.
  EXPECT_EQ(result.err,
            "cairnmill-build: warning: E1M1 (MINE.WAD:E2M5): its sky SKY2 (of E2M5) is not "
            "E1M1's SKY1; only a UMAPINFO (--umapinfo) can keep it\n"
            "cairnmill-build: warning: E3M1 (doom.WAD:E1M2): its sky SKY1 (of E1M2) is not "
            "E3M1's SKY3; only a UMAPINFO (--umapinfo) can keep it\n");
  EXPECT_TRUE(result.out.empty());
  const std::string batch = ReadFile(dir / "batch.WAD");
  EXPECT_EQ(batch, ReadFile(dir / "inter.WAD"));
  // E1M1 has no BLOCKMAP; it ends before E2M6's marker all the same.
  EXPECT_EQ(batch, ExpectedPwad(Join({Copied("E1M1", Level("E2M5", "c", {"THINGS"})),
                                      Copied("E1M5", Level("E1M1", "a")),
                                      Copied("E3M1", Level("E1M2", "b"))})));
}

TEST(CairnmillBuild, FailedBuildExitsOneNamingTheFileAndWritesNothing) {
  TempFolder dir;
  WriteFile(dir / "good.wad", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "text.wad", "hello");
  WriteFile(dir / "cut.wad", HeaderBytes("PWAD", 100, 12));
  WriteFile(dir / "old.wad", "PWAD, earlier output");
  const struct {
    std::string slot;
    std::string output;
    std::string message;
  } cases[] = {
      {"E1M2=missing", "new", "cairnmill-build: missing: cannot read: No such file or directory\n"},
      {"E1M2=GOOD.WAD", "new",
       "cairnmill-build: GOOD.WAD: cannot read: No such file or directory\n"},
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
    EXPECT_EQ(ReadFile(dir / "old.wad"), "PWAD, earlier output");
    EXPECT_EQ(dir.Names(),
              (std::vector<std::string>{"cut.wad", "good.wad", "old.wad", "text.wad"}));
  }
  WriteFile(dir / "game.wad", WadBytes(Level("E1M1", "a"), "IWAD"));
  const ProgramResult iwad = Tool(dir, {"-o", "game.wad", "E1M1=good.wad"});
  EXPECT_EQ(iwad.status, 1);
  EXPECT_EQ(iwad.err,
            "cairnmill-build: game.wad: cannot write: is an IWAD; it is never replaced\n");
}

// The game a pack names is the game's main file, whether or not anything needs it: a
// text file, a PWAD or no file at all stops the build before anything is written, on the
// command line and in a slot file alike, a dry run too.
TEST(CairnmillBuild, TheIwadNamedIsAnIwadOrTheBuildStops) {
  TempFolder dir;
  WriteFile(dir / "good.wad", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "notes.txt", "hello, this is no WAD");
  WriteFile(dir / "game.wad", WadBytes(Level("E1M1", "g"), "IWAD"));
  WriteFile(dir / "gone.txt", "output = new.wad\niwad = gone.wad\nE1M1=good.wad\n");
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {"a text file",
       {"-o", "new.wad", "--iwad", "notes.txt", "E1M1=good.wad"},
       "cairnmill-build: notes.txt: not an IWAD or PWAD\n"},
      {"a PWAD",
       {"-o", "new.wad", "--iwad", "good.wad", "E1M1=good.wad"},
       "cairnmill-build: good.wad is not an IWAD (--iwad names the game's main file)\n"},
      {"no file",
       {"-o", "new.wad", "--iwad", "gone.wad", "E1M1=good.wad"},
       "cairnmill-build: gone.wad: cannot read: No such file or directory\n"},
      {"a slot file's iwad line",
       {"@gone.txt"},
       "cairnmill-build: gone.wad: cannot read: No such file or directory\n"},
      {"a dry run",
       {"@gone.txt", "--dry-run"},
       "cairnmill-build: gone.wad: cannot read: No such file or directory\n"},
  };
  ForEachCase(cases, [&](const auto& c) {
    const ProgramResult result = Tool(dir, c.arguments);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_TRUE(result.out.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "new.wad"));
  });
  const ProgramResult game = Tool(dir, {"-o", "new.wad", "--iwad", "game.wad", "E1M1=good.wad"});
  EXPECT_EQ(game.status, 0) << game.err;
}

// A make rule that asked for a level must not succeed without it.
TEST(CairnmillBuild, MissingLevelFailsAndWritesNothing) {
  TempFolder dir;
  WriteFile(dir / "one.wad", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "out.WAD", "PWAD, earlier");
  for (const char* slot : {"E2M2=one.wad", "MAP01=one.wad", "E1M2=one.wad:MAP02"}) {
    SCOPED_TRACE(slot);
    const ProgramResult result = Tool(dir, {"-o", "out.WAD", "E1M1=one.wad", slot});
    EXPECT_EQ(result.status, 1);
    const std::string target = std::string(slot).substr(0, std::string(slot).find('='));
    const std::string wanted = std::string(slot).find(':') == std::string::npos ? target : "MAP02";
    EXPECT_EQ(result.err,
              "cairnmill-build: one.wad: no level " + wanted + " (for slot " + target + ")\n");
    EXPECT_EQ(ReadFile(dir / "out.WAD"), "PWAD, earlier");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"one.wad", "out.WAD"}));
  }
}

// ":LEVEL" names a level only when it is a level name; a file whose name ends in one is
// given with its level.
TEST(CairnmillBuild, ColonsInFileNames) {
  TempFolder dir;
  WriteFile(dir / "c:maps.wad", WadBytes(Level("MAP01", "c")));
  WriteFile(dir / "a.wad:E1M1", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "a.wad", WadBytes(Level("E1M1", "not this one")));
  const ProgramResult result =
      Tool(dir, {"-o", "out.WAD", "MAP01=c:maps.wad", "E1M1=a.wad:E1M1:E1M1"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile(dir / "out.WAD"), ExpectedPwad(Join({Copied("E1M1", Level("E1M1", "a")),
                                                          Copied("MAP01", Level("MAP01", "c"))})));
}

// What a level loses is named: the level, its source and the lump.
TEST(CairnmillBuild, LumpNotCarriedIsAWarning) {
  TempFolder dir;
  const auto level = Level("E1M1", "a", {"THINGS", "LINEDEFS"});
  WriteFile(dir / "one.wad", WadBytes(Concat({level, {{"THINGS", "stray"}}})));
  const ProgramResult result = Tool(dir, {"-o", "out.WAD", "MAP04=one.wad:E1M1"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err,
            "cairnmill-build: warning: level E1M1 of one.wad (for MAP04): lump THINGS is not "
            "carried\n");
  EXPECT_EQ(ReadFile(dir / "out.WAD"), ExpectedPwad(Copied("MAP04", level)));
}

// On a terminal (here: the pseudo-terminal of util-linux's script) the slot being built
// is shown on one line that is cleared again; the warnings start a line of their own once
// the build is done, the slot warnings before the writer's, as planning says them.
TEST(CairnmillBuild, ProgressShowsOnlyOnATerminal) {
  TempFolder dir;
  const auto twice = Level("E1M2", "c");
  WriteFile(dir / "one.wad", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b"), twice})));
  const std::string command =
      BuildTool() + " -o out.WAD E1M1=one.wad E2M9=one.wad:E1M1 E1M2=one.wad";
  const ProgramResult result = RunProgram({"/usr/bin/script", "-qec", command, "/dev/null"},
                                          ProgramOptions{dir.Path(), {}, 30});
  ASSERT_EQ(result.status, 0) << result.out;
  EXPECT_NE(result.out.find("\rcairnmill-build: building E1M1\rcairnmill-build: building E1M2\r"),
            std::string::npos)
      << result.out;
  EXPECT_EQ(result.out.find("building E1M3"), std::string::npos);  // unused slots are not shown
  const size_t cleared = result.out.find("\r" + std::string(40, ' ') +
                                         "\rcairnmill-build: warning: E2M9 (one.wad:E1M1): ");
  EXPECT_NE(cleared, std::string::npos) << result.out;
  EXPECT_TRUE(result.out.ends_with(
      "\ncairnmill-build: warning: one.wad holds level E1M2 2 times; the last, which engines "
      "play, goes into E1M2\r\n"))
      << result.out;
  EXPECT_EQ(ReadFile(dir / "out.WAD"),
            ExpectedPwad(Join({Copied("E1M1", Level("E1M1", "a")), Copied("E1M2", twice),
                               Copied("E2M9", Level("E1M1", "a"))})));
}

TEST(CairnmillBuild, ListShowsEveryLevelWithFormatLumpsBytesGlNodesAndCopies) {
  TempFolder dir;
  const auto a = Level("E1M1", "a");
  const auto b = Level("E2M3", "b", {"THINGS", "LINEDEFS"});  // no BLOCKMAP: ends before E3M1
  const auto c = Level("E3M1", "c", {"BLOCKMAP"});
  const auto udmf = Level("MAP01", "u", {"TEXTMAP", "ZNODES", "BLOCKMAP", "ENDMAP"});
  const auto hexen = Level("MAP02", "h", {"THINGS", "BEHAVIOR", "SCRIPTS", "GL_MAP02", "GL_VERT"});
  const auto again = Level("E1M1", "z", {"THINGS"});
  WriteFile(dir / "pack.wad",
            WadBytes(Concat({{{"PLAYPAL", "xyz"}}, a, b, c, udmf, hexen, again})));
  const ProgramResult result = Tool(dir, {"--list", "pack", "--dos-names"});
  EXPECT_EQ(result.status, 0) << result.err;
  const auto bytes = [](const std::vector<TestLump>& level) {
    size_t size = 0;
    for (const auto& lump : level) size += lump.data.size();
    return size;
  };
  char expected[2000];
  std::snprintf(expected, sizeof expected,
                "pack.WAD: PWAD, 25 lumps, 6 levels\n"
                "E1M1  Doom       5 lumps %12zu bytes  copy 1 of 2, not played  resources not "
                "counted (SIDEDEFS: not a whole number of 30-byte records)\n"
                "E2M3  Doom       2 lumps %12zu bytes  resources not counted (THINGS: not a whole "
                "number of 10-byte records)\n"
                // The test's lumps hold text: its LINEDEFS read as a generalised special.
                "  complevel: boom (Boom's generalised line special 17732)\n"
                "E3M1  Doom       1 lump  %12zu bytes\n"
                "  complevel: vanilla\n"
                "MAP01 UDMF       4 lumps %12zu bytes\n"
                "  complevel: UDMF: no compatibility level plays it\n"
                "MAP02 Hexen      5 lumps %12zu bytes  GL nodes  resources not counted (THINGS: "
                "not a whole number of 20-byte records)\n"
                "  complevel: Hexen format: no compatibility level plays it\n"
                "E1M1  Doom       1 lump  %12zu bytes  copy 2 of 2, the one played  resources not "
                "counted (THINGS: not a whole number of 10-byte records)\n"
                "  complevel: vanilla\n",
                bytes(a), bytes(b), bytes(c), bytes(udmf), bytes(hexen), bytes(again));
  EXPECT_EQ(result.out, expected);
  // Without --dos-names a name is used as given.
  EXPECT_EQ(Tool(dir, {"--list", "pack"}).err,
            "cairnmill-build: pack: cannot read: No such file or directory\n");
  const ProgramResult missing = Tool(dir, {"--list", "nothing.wad"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "cairnmill-build: nothing.wad: cannot read: No such file or directory\n");
  // A failed listing is told as a failed build would tell it.
  WriteFile(dir / "text.wad", "hello");
  EXPECT_EQ(Tool(dir, {"--list", "text.wad"}).err,
            "cairnmill-build: text.wad: not an IWAD or PWAD\n");
  // Of several files, the ones listed are set apart by a blank line, and a failed one
  // leaves none before the first listing or two in a row.
  WriteFile(dir / "one.wad", WadBytes(Level("E1M1", "a")));
  const ProgramResult several =
      Tool(dir, {"--list", "nothing.wad", "one.wad", "text.wad", "one.wad"});
  EXPECT_EQ(several.status, 1);
  const std::string listing = Tool(dir, {"--list", "one.wad"}).out;
  ASSERT_TRUE(listing.starts_with("one.wad: PWAD, 6 lumps, 1 level\n")) << listing;
  EXPECT_EQ(several.out, listing + "\n" + listing);
}

// Run from a folder that has been removed, relative names find nothing: with --dos-names
// they never resolve against another folder (here the root, where the same relative name
// exists in another case).
TEST(CairnmillBuild, RelativeNamesInARemovedFolderFindNothing) {
  TempFolder dir;
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "OUT.WAD", "earlier");
  const std::string fromRoot = dir.Path().substr(1);  // dir's path without its leading "/"
  const std::string script =
      "mkdir gone && cd gone && rmdir ../gone && exec \"$0\" --dos-names -o \"$1\" \"$2\"";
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
       {std::vector<std::string>{"--list", "pack.wad"}, {"--help"}, {"--version"}}) {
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

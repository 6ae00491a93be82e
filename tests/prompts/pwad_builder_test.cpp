// BuildPwad on the headless console: the progress window, the name tidying, the errors
// and the key that acknowledges them.
#include "prompts/pwad_builder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <utility>

#include "screen/palette.h"
#include "support/file_limit.h"
#include "support/headless.h"
#include "support/memory_limit.h"
#include "support/other_user.h"
#include "support/table_cases.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

constexpr uint8_t kWhiteOnBlue = palette::kSettings.Attribute();
// An earlier output of the tool: a WAD, which a build may replace.
constexpr const char* kEarlierOutput = "PWAD, an earlier pack";
constexpr uint8_t kWhiteOnGrey = palette::kDialog.Attribute();

// The tables a build reads and writes, as the tool keeps them.
struct BuildState {
  LevelSlotTable levelSlots;
  std::string outputWadName;
  std::vector<WadDirectoryEntry> outputDirectory;
  std::string currentDirectory;

  PwadTables Tables() { return {levelSlots, outputWadName, outputDirectory, currentDirectory}; }
};

class BuildPwadTest : public ::testing::Test {
 protected:
  BuildPwadTest() { state.currentDirectory = dir.Path(); }

  void Fill(int e, int m, std::string fileName, int sourceE, int sourceM) {
    LevelSlot& slot = state.levelSlots.At(e, m);
    slot.fileName = std::move(fileName);
    slot.sourceEpisode = static_cast<int16_t>(sourceE);
    slot.sourceMission = static_cast<int16_t>(sourceM);
  }

  TempFolder dir;
  BuildState state;
  HeadlessPlatform headless;
};

TEST_F(BuildPwadTest, ProgressWindowShowsItsTextsInTheirColours) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), {{"MAP01", "x"}}})));
  Fill(1, 4, "SRC.WAD", 1, 1);
  state.outputWadName = "OUT.WAD";
  BuildPwad(state.Tables(), headless.platform);

  const Console& console = headless.console;
  EXPECT_EQ(console.CharAt(11, 10), 0xC9);  // frame, 15 on 7
  EXPECT_EQ(console.AttrAt(11, 10), kWhiteOnGrey);
  EXPECT_NE(headless.TextAt(11, 10, 41).find("Compiling..."), std::string::npos);
  EXPECT_EQ(headless.TextAt(12, 12, 37), "Carefully building your wad file...  ");
  EXPECT_EQ(console.AttrAt(12, 12), kWhiteOnBlue);
  // The last slot's line, over the 37 blanks written first.
  EXPECT_EQ(headless.TextAt(13, 12, 37), "Episode 3  Mission 9     " + std::string(12, ' '));
  EXPECT_EQ(console.AttrAt(13, 48), kWhiteOnBlue);
  // The last entry examined, then six blanks.
  EXPECT_EQ(headless.TextAt(14, 12, 14), "BLOCKMAP      ");
  EXPECT_EQ(headless.bell.beeps, 0);
  EXPECT_GT(headless.display.dueChecks, 0);
  EXPECT_EQ(state.outputDirectory.size(), 7u);  // index 0, marker and five lumps
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), ExpectedPwad(Copied("E1M4", Level("E1M1", "a"))));
}

TEST_F(BuildPwadTest, EachSlotGetsItsProgressLineAndEachEntryItsName) {
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  Fill(1, 5, "SRC.WAD", 2, 2);  // not in the file: every entry is examined
  state.outputWadName = "OUT.WAD";
  std::vector<std::string> lines;
  // The display is asked after each line and name: record what it would show.
  struct Recording : Display {
    HeadlessPlatform* headless;
    std::vector<std::string>* lines;
    void Present() override {}
    void PresentIfDue() override {
      lines->push_back(headless->TextAt(13, 12, 25) + "|" + headless->TextAt(14, 12, 14));
    }
  } recording;
  recording.headless = &headless;
  recording.lines = &lines;
  Platform platform{headless.console, headless.keyboard, headless.clock,
                    headless.bell,    recording,         headless.process};
  BuildPwad(state.Tables(), platform);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0].substr(0, 25), "Episode 1  Mission 1     ");
  EXPECT_EQ(lines[3].substr(0, 25), "Episode 1  Mission 4     ");
  EXPECT_EQ(lines[4].substr(0, 25), "Episode 1  Mission 5     ");
  // The marker's name with its four zero bytes, which the screen holds as character 0.
  EXPECT_EQ(lines[5], "Episode 1  Mission 5     |" + std::string("E1M1\0\0\0\0", 8) + "      ");
  EXPECT_EQ(lines.back().substr(0, 25), "Episode 3  Mission 9     ");
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), HeaderBytes("PWAD", 0, 12));
}

// A slot whose level is not in its source is skipped with one beep each; the build goes
// on and no error is shown.
TEST_F(BuildPwadTest, MissingLevelBeepsOnceAndTheBuildGoesOn) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), Level("MAP01", "m")})));
  Fill(1, 1, "SRC.WAD", 1, 1);
  Fill(1, 2, "SRC.WAD", 2, 2);
  Fill(2, 1, "SRC.WAD", 3, 3);
  state.outputWadName = "OUT.WAD";
  headless.keyboard.Type("F");
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_EQ(headless.bell.beeps, 2);
  EXPECT_EQ(headless.TextAt(14, 12, 14), "BLOCKMAP      ");     // the last lump copied, no error
  EXPECT_EQ(ReadKeyNoWait(headless.keyboard), Key::Char('F'));  // no key was waited for
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
}

// A source of a million entries, almost all zeros on a sparse file, its one level at the
// end: every slot naming it is served by one walk of its directory, and the window's
// lump-name row is updated all the way through.
TEST_F(BuildPwadTest, HugeSparseSourceIsReadOnceWithProgressThroughout) {
  constexpr int32_t kEntries = 1 << 20;
  {
    const std::string path = dir / "HUGE.WAD";
    WriteFile(path, HeaderBytes("PWAD", kEntries, 12));
    ASSERT_EQ(truncate(path.c_str(), 12 + int64_t{16} * kEntries), 0);
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(12 + int64_t{16} * (kEntries - 2));
    const std::string level = EntryBytes(0, 0, "E1M1") + EntryBytes(12, 16, "THINGS");
    file.write(level.data(), static_cast<std::streamsize>(level.size()));
  }
  Fill(1, 1, "HUGE.WAD", 1, 1);
  Fill(2, 5, "HUGE.WAD", 1, 1);
  Fill(3, 9, "HUGE.WAD", 1, 1);
  state.outputWadName = "OUT.WAD";
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_EQ(headless.bell.beeps, 0);
  EXPECT_GE(headless.display.dueChecks, kEntries);
  EXPECT_LT(headless.display.dueChecks, kEntries + 100);  // not once per slot
  const std::vector<TestLump> level{{"E1M1", ""}, {"THINGS", std::string(16, '\0')}};
  EXPECT_EQ(
      ReadFile(dir / "OUT.WAD"),
      ExpectedPwad(Join({Copied("E1M1", level), Copied("E2M5", level), Copied("E3M9", level)})));
}

TEST_F(BuildPwadTest, NamesAreTidiedAndStoredBack) {
  const std::string level = WadBytes(Level("E1M1", "a"));
  WriteFile(dir / "doom.WAD", level);
  WriteFile(dir / "a.b.c", level);
  WriteFile(dir / "pack.pwd", level);
  Fill(1, 1, "  doom", 1, 1);
  Fill(1, 2, "a.b.c", 1, 1);
  Fill(1, 3, "pack.pwd    ", 1, 1);  // trailing blanks, as the Load file dialog pads names
  Fill(2, 1, "  doom  ", 1, 1);      // ".WAD" goes after the blanks; they are not in the file name
  state.outputWadName = "  levels";
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_EQ(state.outputWadName, "levels.WAD");
  EXPECT_EQ(state.levelSlots.At(1, 1).fileName, "doom.WAD");
  EXPECT_EQ(state.levelSlots.At(1, 2).fileName, "a.b.c");
  EXPECT_EQ(state.levelSlots.At(1, 3).fileName, "pack.pwd    ");
  EXPECT_EQ(state.levelSlots.At(2, 1).fileName, "doom  .WAD");
  EXPECT_EQ(headless.bell.beeps, 0) << headless.TextAt(14, 12, 30);
  const auto copy = Level("E1M1", "a");
  EXPECT_EQ(ReadFile(dir / "levels.WAD"),
            ExpectedPwad(Join({Copied("E1M1", copy), Copied("E1M2", copy), Copied("E1M3", copy),
                               Copied("E2M1", copy)})));
}

TEST_F(BuildPwadTest, EmptyOutputNameBeepsAndDoesNothingElse) {
  for (const std::string name : {"", "   "}) {
    Fill(1, 1, "  SRC", 1, 1);
    state.outputWadName = name;
    const uint64_t before = headless.console.Version();
    BuildPwad(state.Tables(), headless.platform);
    EXPECT_EQ(state.outputWadName, "");
    EXPECT_EQ(state.levelSlots.At(1, 1).fileName, "  SRC");
    EXPECT_EQ(headless.console.Version(), before);
  }
  EXPECT_EQ(headless.bell.beeps, 2);
  EXPECT_TRUE(dir.Names().empty());
}

TEST_F(BuildPwadTest, ErrorsAreShownAndTheKeyIsLeftForTheMainLoop) {
  const struct {
    const char* what;
    std::string source;  // bytes of SRC.WAD, or nothing for no file at all
    bool sourceExists;
    std::string output;
    const char* message;
  } cases[] = {
      {"missing source", "", false, "OUT", "Error: Not an iWad or pWad!"},
      {"lower-case magic", "iwad" + std::string(20, '\0'), true, "OUT",
       "Error: Not an iWad or pWad!"},
      {"damaged", HeaderBytes("PWAD", 1000, 12), true, "OUT", "Error: Damaged wad file!"},
      {"output is an IWAD", WadBytes(Level("E1M1", "a"), "IWAD"), true, "SRC.WAD",
       "Error: Can't write pWad!"},
  };
  testing::ForEachCase(cases, [&](const auto& c) {
    TempFolder where;
    BuildState state;
    state.currentDirectory = where.Path();
    HeadlessPlatform headless;
    if (c.sourceExists) WriteFile(where / "SRC.WAD", c.source);
    WriteFile(where / "OUT.WAD", kEarlierOutput);
    state.levelSlots.At(1, 1) = LevelSlot{"  SRC", 1, 1, {}, {}};
    state.levelSlots.At(3, 9) = LevelSlot{"  LATER", 1, 1, {}, {}};
    state.outputWadName = c.output;
    headless.keyboard.Type("F");
    BuildPwad(state.Tables(), headless.platform);

    EXPECT_EQ(headless.TextAt(14, 12, std::string_view(c.message).size()), c.message);
    EXPECT_EQ(headless.console.AttrAt(14, 12), kWhiteOnBlue);
    EXPECT_EQ(headless.console.CursorRow(), 15);
    EXPECT_EQ(headless.console.CursorColumn(), 1);
    EXPECT_EQ(headless.bell.beeps, 1);
    // The acknowledging key is still there for the main loop.
    EXPECT_EQ(ReadKeyNoWait(headless.keyboard), Key::Char('F'));
    EXPECT_EQ(ReadFile(where / "OUT.WAD"), kEarlierOutput);
    // A slot after the error is not reached, so its name is not tidied.
    EXPECT_EQ(state.levelSlots.At(3, 9).fileName, "  LATER");
    std::vector<std::string> expected{"OUT.WAD"};
    if (c.sourceExists) expected.push_back("SRC.WAD");
    EXPECT_EQ(where.Names(), expected);  // a missing source is not created
  });
}

// What the core refuses to replace reaches the screen as the can't-write error.
TEST_F(BuildPwadTest, OutputsThatMustNotBeReplacedAreCantWrite) {
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  FillSlot(state.levelSlots.At(1, 1), "SRC.WAD", 1, 1, dir.Path());
  const std::string message = "Error: Can't write pWad!";
  headless.keyboard.Type("F");  // acknowledges each error (and stays for the main loop)
  const auto shown = [&] { return headless.TextAt(14, 12, message.size()) == message; };

  // An IWAD copied to the output's name while the build runs.
  const std::string iwad = WadBytes(Level("E1M1", "game"), "IWAD");
  bool copied = false;
  headless.display.onDueCheck = [&] {
    if (!std::exchange(copied, true)) WriteFile(dir / "GAME.WAD", iwad);
  };
  state.outputWadName = "GAME.WAD";
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_TRUE(shown());
  EXPECT_EQ(ReadFile(dir / "GAME.WAD"), iwad);
  headless.display.onDueCheck = nullptr;

  // A source of the table's own slots, whatever the spelling: its levels would be lost.
  const std::string source = ReadFile(dir / "SRC.WAD");
  for (const char* name : {"SRC.WAD", "src", "  Src.wad"}) {
    SCOPED_TRACE(name);
    state.outputWadName = name;
    headless.console = Console();
    const int beeps = headless.bell.beeps;
    BuildPwad(state.Tables(), headless.platform);
    EXPECT_TRUE(shown());
    EXPECT_EQ(headless.bell.beeps, beeps + 1);
    EXPECT_EQ(ReadFile(dir / "SRC.WAD"), source);
  }

  // A file of the user's that is no WAD, which the output's name happens to give.
  WriteFile(dir / "NOTES.TXT", "my notes");
  state.outputWadName = "NOTES.TXT";
  headless.console = Console();
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_TRUE(shown());
  EXPECT_EQ(ReadFile(dir / "NOTES.TXT"), "my notes");

  // A link another user put in a sticky folder open to all (root only can plant one).
  if (!CanActAsOtherUser()) return;
  const std::string shared = dir / "tmp";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  WriteFile(dir / "SECRET", "root's own file");
  ASSERT_EQ(symlink((dir / "SECRET").c_str(), (shared + "/OUT.WAD").c_str()), 0);
  ASSERT_EQ(lchown((shared + "/OUT.WAD").c_str(), kOtherUser, kOtherUser), 0);
  state.currentDirectory = shared;
  state.outputWadName = "OUT.WAD";
  headless.console = Console();
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_TRUE(shown());
  EXPECT_EQ(ReadFile(dir / "SECRET"), "root's own file");
}

TEST_F(BuildPwadTest, SlotFileIsOpenedInTheDirectoryItWasFilledFrom) {
  ASSERT_EQ(mkdir((dir / "maps").c_str(), 0755), 0);
  WriteFile(dir / "maps/SRC.WAD", WadBytes(Level("E1M1", "a")));
  state.levelSlots.At(1, 1) = LevelSlot{"SRC.WAD", 1, 1, dir / "maps", {}};
  state.outputWadName = "OUT";
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_EQ(headless.bell.beeps, 0);
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
}

// Told to end while it builds, the tool stops between lumps, keeps the earlier output and
// ends by the signal (the real terminal is handed back on the way: EndBySignal).
TEST_F(BuildPwadTest, AnEndingSignalStopsTheBuildAndEndsTheToolByIt) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    WriteFile(dir / "OUT.WAD", kEarlierOutput);
    Fill(1, 1, "SRC.WAD", 1, 1);
    Fill(1, 2, "SRC.WAD", 1, 2);
    state.outputWadName = "OUT.WAD";
    HeadlessPlatform platform;
    platform.display.onDueCheck = [&] {
      if (platform.display.dueChecks == 5) platform.process.pendingSignal = signal;
    };
    try {
      BuildPwad(state.Tables(), platform.platform);
      ADD_FAILURE() << "the build went on to the end";
    } catch (const ProcessEndedBySignal& ended) {
      EXPECT_EQ(ended.signal, signal);
    }
    EXPECT_EQ(ReadFile(dir / "OUT.WAD"), kEarlierOutput);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
  }
}

TEST_F(BuildPwadTest, RunningOutOfMemoryIsAFailedBuildAndTheTableStays) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "OUT.WAD", kEarlierOutput);
  Fill(1, 1, "SRC.WAD", 1, 1);
  Fill(2, 3, "  LATER", 1, 1);
  state.outputWadName = "OUT.WAD";
  headless.keyboard.Type("F");
  const auto buildShort = [&] {
    if (!LeaveOnlySpareMemory(64 << 10)) std::_Exit(2);
    BuildPwad(state.Tables(), headless.platform);
    const std::string message = "Error: Can't write pWad!";
    const bool shown = headless.TextAt(14, 12, static_cast<int>(message.size())) == message;
    const bool kept = state.levelSlots.At(1, 1).fileName == "SRC.WAD" &&
                      state.levelSlots.At(2, 3).fileName == "  LATER";
    std::_Exit(shown && kept && headless.bell.beeps == 1 ? 0 : 1);
  };
  EXPECT_EXIT(buildShort(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), kEarlierOutput);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
}

TEST_F(BuildPwadTest, ASlotReadsTheFileItWasFilledWithAfterItsAliasMovesOn) {
  WriteFile(dir / "freedoom1.wad", WadBytes(Level("E1M5", "a")));
  LevelSlot& slot = state.levelSlots.At(1, 1);
  FillSlot(slot, "FREEDO~1.WAD", 1, 5, dir.Path());
  EXPECT_EQ(slot.realPath, dir / "freedoom1.wad");
  // A file that sorts earlier takes the alias over, as the tool's own output may.
  WriteFile(dir / "freedoom-e1.wad", WadBytes(Level("E1M5", "b")));
  state.outputWadName = "OUT";
  const std::string expected = ExpectedPwad(Copied("E1M1", Level("E1M5", "a")));
  for (int save = 1; save <= 2; ++save) {
    BuildPwad(state.Tables(), headless.platform);
    EXPECT_EQ(headless.bell.beeps, 0) << headless.TextAt(14, 12, 30);
    EXPECT_EQ(ReadFile(dir / "OUT.WAD"), expected) << "save " << save;
  }
  EXPECT_EQ(slot.fileName, "FREEDO~1.WAD");  // the panel shows the name as stored
}

TEST_F(BuildPwadTest, ASlotWhoseFileIsGoneIsNotAWad) {
  WriteFile(dir / "gone.wad", WadBytes(Level("E1M1", "a")));
  FillSlot(state.levelSlots.At(1, 1), "gone.wad", 1, 1, dir.Path());
  std::filesystem::remove(dir / "gone.wad");
  WriteFile(dir / "GONE.WAD", WadBytes(Level("E1M1", "b")));  // a case twin is another file
  state.outputWadName = "OUT";
  headless.keyboard.Type("x");
  BuildPwad(state.Tables(), headless.platform);
  EXPECT_EQ(headless.TextAt(14, 12, 27), "Error: Not an iWad or pWad!");
}

TEST_F(BuildPwadTest, WithoutAFileToSpareAGoodIwadIsNeverCalledNoWad) {
  WriteFile(dir / "doom.wad", WadBytes(Level("E1M1", "a"), "IWAD"));
  FillSlot(state.levelSlots.At(1, 1), "doom.wad", 1, 1, dir.Path());
  const struct {
    const char* what;
    int spare;
    const char* message;
  } cases[] = {
      {"no output can be made", 0, "Error: Can't write pWad!"},
      {"the output is made but the source cannot be opened", 1, "Error: Damaged wad file!"},
  };
  testing::ForEachCase(cases, [&](const auto& c) {
    HeadlessPlatform screen;
    screen.keyboard.Type("x");
    state.outputWadName = "OUT";
    {
      const FileLimit limit(c.spare);
      BuildPwad(state.Tables(), screen.platform);
    }
    EXPECT_EQ(screen.TextAt(14, 12, static_cast<int>(std::string_view(c.message).size())),
              c.message);
    EXPECT_EQ(screen.bell.beeps, 1);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"doom.wad"});
  });
}

}  // namespace
}  // namespace cairnmill

// "Add a pWad..." through the real Load file dialog on temporary folders.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/main_screen.h"
#include "app/screen_snapshot.h"
#include "support/headless.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTime = "10:20:30";

class AddLevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.File("A.WAD", "PWAD");
    folder_.Folder("SUB");
    folder_.File("SUB/B.WAD", "PWAD");
    state_.currentDirectory = folder_.Path();
    // A slot filled earlier, to be replaced.
    LevelSlot& old = state_.levelSlots.At(1, 2);
    old.fileName = "OLD.WAD";
    old.sourceEpisode = old.sourceMission = 3;
    old.directory = "/nowhere";
    p_.clock.Set(kTime);
  }

  // Runs the tool on the script; a check that never ran leaves the script unfinished.
  void RunScript() {
    EXPECT_THROW(RunTool(state_, p_.platform), ScriptEnded);
    EXPECT_TRUE(p_.keyboard.Finished());
  }
  void Check(std::function<void()> body) { p_.keyboard.Then(std::move(body)); }

  testing::TempFolder folder_;
  AppState state_;
  HeadlessPlatform p_;
};

TEST_F(AddLevelTest, ACancelledDialogShowsNoPromptAndChangesNothing) {
  const AppState before = state_;
  const ScreenSnapshot resting = RestingScreen(before, kTime);
  p_.keyboard.PressAlt('P').Press(ascii::kEnter);
  Check([&] { EXPECT_EQ(p_.TextAt(2, 28, 11), " Load file "); });
  p_.keyboard.Press(ascii::kEscape);
  Check([&] { EXPECT_TRUE(SameScreen(resting, p_.console)); });
  RunScript();
  const LevelSlot& slot = state_.levelSlots.At(1, 2);
  EXPECT_EQ(slot.fileName, "OLD.WAD");
  EXPECT_EQ(slot.sourceEpisode, 3);
  EXPECT_EQ(slot.directory, "/nowhere");
  for (int e = 1; e <= 3; ++e) {
    for (int m = 1; m <= 9; ++m) {
      if (e != 1 || m != 2) {
        EXPECT_FALSE(state_.levelSlots.At(e, m).Used());
      }
    }
  }
}

TEST_F(AddLevelTest, AChosenFileFillsTheTargetSlotWithTheSourceLevel) {
  p_.keyboard.PressAlt('P').Press(ascii::kEnter);
  // Tab takes the first listed file into the Name field; Enter in the list returns it.
  p_.keyboard.Press(ascii::kTab).Press(ascii::kEnter);
  Check([&] { EXPECT_EQ(p_.TextAt(5, 16, 17), "Compiled Wad ExMy"); });
  p_.keyboard.Type("12");
  Check([&] {
    EXPECT_EQ(p_.TextAt(5, 17, 16), "Loading Wad ExMy");
    EXPECT_EQ(p_.TextAt(7, 22, 3), "   ");
  });
  p_.keyboard.Type("34");
  AppState expected = state_;
  LevelSlot& filled = expected.levelSlots.At(1, 2);
  filled.fileName = "A.WAD       ";  // the Name field at its full width
  const ScreenSnapshot resting = RestingScreen(expected, kTime);
  Check([&] { EXPECT_TRUE(SameScreen(resting, p_.console)); });
  RunScript();

  const LevelSlot& slot = state_.levelSlots.At(1, 2);
  EXPECT_EQ(slot.fileName, "A.WAD       ");
  EXPECT_EQ(slot.sourceEpisode, 3);
  EXPECT_EQ(slot.sourceMission, 4);
  EXPECT_EQ(slot.directory, folder_.Path());
  EXPECT_FALSE(state_.levelSlots.At(3, 4).Used());  // the source level names no slot
}

TEST_F(AddLevelTest, TheSlotRemembersTheFolderTheDialogChangedInto) {
  p_.keyboard.PressAlt('P').Press(ascii::kEnter);
  for (int i = 0; i < 5; ++i) p_.keyboard.PressExtended(scan::kDelete);  // clears "*.wad"
  p_.keyboard.Type("SUB\\").Press(ascii::kEnter);                        // into SUB, list all
  p_.keyboard.Press(ascii::kTab).Press(ascii::kEnter);                   // B.WAD, listed first
  p_.keyboard.Type("21").Type("11");
  RunScript();

  const LevelSlot& slot = state_.levelSlots.At(2, 1);
  EXPECT_EQ(slot.fileName, "B.WAD       ");
  EXPECT_EQ(slot.sourceEpisode, 1);
  EXPECT_EQ(slot.sourceMission, 1);
  EXPECT_TRUE(fs::equivalent(slot.directory, folder_ / "SUB")) << slot.directory;
  EXPECT_EQ(slot.directory, state_.currentDirectory);
  EXPECT_EQ(state_.levelSlots.At(1, 2).fileName, "OLD.WAD");
}

// The list showed FREEDO~1.WAD for freedoom1.wad; a file that takes that alias over
// while the dialog is open (the tool's own output, say) does not change what it opens.
TEST_F(AddLevelTest, AListedAliasOpensTheFileTheListShowed) {
  folder_.File("freedoom1.wad", "PWAD");
  p_.keyboard.PressAlt('P').Press(ascii::kEnter);
  p_.keyboard.Press(ascii::kTab).PressExtended(scan::kDown);
  Check([&] {
    EXPECT_EQ(p_.TextAt(9, 14, 12), "FREEDO~1.WAD");
    folder_.File("freedoom-e1.wad", "PWAD");  // sorts first: FREEDO~1.WAD now
  });
  p_.keyboard.Press(ascii::kEnter).Type("12").Type("34");
  RunScript();
  const LevelSlot& slot = state_.levelSlots.At(1, 2);
  EXPECT_EQ(slot.fileName, "FREEDO~1.WAD");
  EXPECT_EQ(slot.realPath, folder_ / "freedoom1.wad");
}

// Under the Doom II table the source prompt follows the chosen file: a Doom WAD's level is
// asked for as ExMy, a Doom II WAD's (or one that holds no level) as MAPxx.
TEST_F(AddLevelTest, TheDoom2TableAsksADoomWadForAnExMyLevel) {
  state_.game = Game::kDoom2;
  const struct {
    const char* what;
    std::string bytes;
    const char* title;
    const char* answer;
    const char* source;
  } cases[] = {
      {"a Doom WAD", testing::WadBytes({{"E1M1", ""}, {"THINGS", "a"}}), "Loading Wad ExMy", "23",
       "E2M3"},
      {"a Doom II WAD", testing::WadBytes({{"MAP01", ""}, {"THINGS", "a"}}), "Loading Wad MAPxx",
       "23", "MAP23"},
      {"no WAD", "PWAD", "Loading Wad MAPxx", "07", "MAP07"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFile(folder_ / "A.WAD", c.bytes);
    AppState state = state_;
    HeadlessPlatform p;
    p.keyboard.PressAlt('P').Press(ascii::kEnter).Press(ascii::kTab).Press(ascii::kEnter);
    p.keyboard.Type("05").Then(
        [&] { EXPECT_NE(p.TextAt(5, 5, 41).find(c.title), std::string::npos); });
    p.keyboard.Type(c.answer);
    EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
    const LevelSlot& slot = state.levelSlots.At(*MapName::Parse("MAP05"));
    EXPECT_EQ(slot.fileName, "A.WAD       ");
    EXPECT_EQ(slot.Source(), *MapName::Parse(c.source));
  }
}

}  // namespace
}  // namespace cairnmill

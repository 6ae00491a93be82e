// The Load file dialog's Files list and folders: moving and scrolling, listing again,
// and changing directory.
#include <gtest/gtest.h>

#include "files/load_file_dialog_fixture.h"
#include "support/current_directory_guard.h"

namespace cairnmill::dialog_test {
namespace {

TEST_F(LoadFileDialogTest, UpAndDownWrapWithinTheColumn) {
  Tab();
  Keys().PressExtended(scan::kDown);
  Check([&] {
    ExpectCell(1, 1, kListed[0], kCell);
    ExpectCell(2, 1, kListed[1], kSelectedCell);
    EXPECT_EQ(InfoLine().substr(0, 31), "DOOM.WAD         1234  05-01-94");
  });
  Keys().PressExtended(scan::kUp).PressExtended(scan::kUp);
  Check([&] { ExpectCell(8, 1, kBlankName, kSelectedCell); });
  // Enter on a cell past the listing does nothing.
  Enter();
  Check([&] { ExpectCell(8, 1, kBlankName, kSelectedCell); });
  Keys().PressExtended(scan::kDown);
  Check([&] { ExpectCell(1, 1, kListed[0], kSelectedCell); });
  Times(2, scan::kDown);
  Enter();
  EXPECT_EQ(Run(), "E1.WAD      ");
  ExpectRestored();
}

TEST_F(LoadFileDialogTest, EnterOnAFolderEntersItAndListsEverything) {
  Tab();
  Times(5, scan::kDown);
  Enter();  // on MAPS\: the list shows the folder's every file, then its folders
  Check([&] {
    EXPECT_EQ(state.currentDirectory, folder / "maps");
    ExpectCell(1, 1, "E2M1.WAD    ", kSelectedCell);
    ExpectCell(2, 1, "..\\         ", kCell);
    ExpectCell(3, 1, kBlankName, kCell);
    ExpectSpan(18, 12, std::string(44, ' '), kBlueLine);
    ExpectSpan(7, 14, "iles", kNameMark);  // the list keeps the focus
    EXPECT_EQ(p.bell.beeps, 0);
  });
  Keys().PressExtended(scan::kDown);
  Enter();  // on ..\: back where it started
  Check([&] {
    EXPECT_EQ(state.currentDirectory, folder.Path());
    ExpectCell(1, 1, "A.WAD       ", kSelectedCell);
  });
  Enter();
  EXPECT_EQ(Run(), "A.WAD       ");
}

TEST_F(LoadFileDialogTest, TheInfoLineForAFileAndForADirectory) {
  Tab();
  Times(4, scan::kDown);
  Check([&] { EXPECT_EQ(InfoLine().substr(0, 22), "..\\          Directory"); });
  Keys().PressExtended(scan::kDown);
  Check([&] { EXPECT_EQ(InfoLine().substr(0, 41), "MAPS\\        Directory 06-07-20   8:09a  "); });
  // A size drawn after "Directory" leaves that word's last letter.
  Times(5, scan::kUp);
  Check([&] { EXPECT_EQ(InfoLine().substr(0, 41), "A.WAD               1y 12-23-26   9:05p  "); });
  Times(2, scan::kDown);
  // Back in the Name field the info line shows the selected entry.
  ShiftTab();
  Check([&] { EXPECT_EQ(InfoLine().substr(0, 12), "E1.WAD      "); });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, LeftAndRightMoveAndScrollByColumns) {
  Tab();
  Keys().PressExtended(scan::kLeft);
  Check([&] { ExpectCell(1, 1, kListed[0], kSelectedCell); });
  Keys().PressExtended(scan::kRight);
  Check([&] {
    ExpectCell(1, 1, kListed[0], kCell);
    ExpectCell(1, 2, kBlankName, kSelectedCell);
  });
  Keys().PressExtended(scan::kRight);
  Check([&] {
    // Rows 9-16 on the left, 17-24 on the right; all past the listing.
    for (int r = 1; r <= 8; ++r) ExpectCell(r, 1, kBlankName, kCell);
    ExpectCell(1, 2, kBlankName, kSelectedCell);
  });
  Keys().PressExtended(scan::kLeft);
  Check([&] { ExpectCell(1, 1, kBlankName, kSelectedCell); });
  Keys().PressExtended(scan::kLeft);
  Check([&] {
    ExpectCell(1, 1, kListed[0], kSelectedCell);
    ExpectCell(7, 1, kListed[6], kCell);
  });
  Keys().PressExtended(scan::kLeft);
  Check([&] { ExpectCell(1, 1, kListed[0], kSelectedCell); });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, ScrollingGoesAsFarAsTheLastEntry) {
  // 1000 files and "..\": the last entry stands alone in list column 125 (from 0).
  TempFolder big;
  for (int i = 1; i <= 1000; ++i) big.File("m" + std::to_string(1000 + i) + ".wad");
  state.currentDirectory = big.Path();
  auto name = [](int row) { return "M" + std::to_string(1000 + row) + ".WAD   "; };
  Tab();
  Keys().PressExtended(scan::kRight);
  Check([&] { ExpectCell(1, 2, name(9), kSelectedCell); });
  Keys().PressExtended(scan::kRight);
  Check([&] {
    ExpectCell(1, 1, name(9), kCell);
    ExpectCell(1, 2, name(17), kSelectedCell);
  });
  Times(122, scan::kRight);
  Check([&] {
    ExpectCell(1, 1, name(985), kCell);
    ExpectCell(1, 2, name(993), kSelectedCell);
    ExpectCell(8, 2, name(1000), kCell);
  });
  Times(2, scan::kRight);  // one column further, then no more
  Check([&] {
    ExpectCell(1, 1, name(993), kCell);
    ExpectCell(1, 2, "..\\         ", kSelectedCell);
    ExpectCell(2, 2, kBlankName, kCell);
  });
  Keys().PressExtended(scan::kLeft);
  Times(7, scan::kDown);
  Enter();
  EXPECT_EQ(Run(), name(1000));
}

TEST_F(LoadFileDialogTest, ASmallListingStillScrollsToColumn123) {
  Tab();
  Times(200, scan::kRight);
  Check([&] {
    for (int r = 1; r <= 8; ++r) ExpectCell(r, 1, kBlankName, kCell);
    ExpectCell(1, 2, kBlankName, kSelectedCell);
  });
  Times(124, scan::kLeft);  // to the left half, then back to the first column
  Check([&] { ExpectCell(1, 1, kListed[0], kSelectedCell); });
  Esc();
  EXPECT_EQ(Run(), kBlankName);
}

TEST_F(LoadFileDialogTest, ReListingWithAQuestionMark) {
  ClearName().Type("?.wad");
  Enter();
  Check([&] {
    ExpectSpan(18, 12, "?.wad" + std::string(39, ' '), kBlueLine);
    ExpectCell(1, 1, "A.WAD       ", kCell);
    ExpectCell(2, 1, "..\\         ", kCell);
    ExpectCell(4, 1, "OLDLEV~1\\   ", kCell);
    // Rows of the earlier listing do not show.
    for (int r = 5; r <= 8; ++r) ExpectCell(r, 1, kBlankName, kCell);
  });
  Tab();
  Times(4, scan::kDown);
  // Blank past the listing, even after a "Directory".
  Check([&] { EXPECT_EQ(InfoLine(), std::string(41, ' ')); });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, ChangingIntoAFolderAndBack) {
  ClearName().Type("maps\\");
  Enter();
  Check([&] {
    EXPECT_EQ(state.currentDirectory, folder / "maps");
    ExpectSpan(18, 12, std::string(44, ' '), kBlueLine);
    ExpectCell(1, 1, "E2M1.WAD    ", kCell);
    ExpectCell(2, 1, "..\\         ", kCell);
    ExpectCell(3, 1, kBlankName, kCell);
    ExpectSpan(5, 14, kBlankName, kNameText);
  });
  // The parent's entry from the list, then Open.
  Tab();
  Keys().PressExtended(scan::kDown);
  Tab();
  Enter();
  Check([&] {
    EXPECT_EQ(state.currentDirectory, folder.Path());
    ExpectSpan(18, 12, std::string(44, ' '), kBlueLine);
    // Every entry now, the file without a .wad among them.
    ExpectCell(5, 1, "NOTES.TXT   ", kCell);
    ExpectCell(6, 1, "..\\         ", kCell);
    // The Name label shows its focus colour while the focus stays on Open.
    ExpectSpan(4, 14, "ame", kNameMark);
    ExpectSpan(5, 48, "pen   ", kFocusedButton);
  });
  Tab();
  Enter();
  EXPECT_EQ(Run(), kBlankName);
  EXPECT_EQ(p.bell.beeps, 0);
  EXPECT_EQ(state.currentDirectory, folder.Path());
}

TEST_F(LoadFileDialogTest, ChangingDirectoryByOtherNames) {
  const struct {
    const char* typed;
    std::string directory;
    int beeps;
  } cases[] = {
      {"MAPS/*.wad", folder / "maps", 0},         {"oldlev~1\\", folder / "Old Levels", 0},
      {"Old Levels\\", folder / "Old Levels", 0}, {"nosuch\\*", folder.Path(), 1},
      {"notes.txt\\", folder.Path(), 1},          {"\\", "/", 0},
  };
  for (const auto& c : cases) {
    state.currentDirectory = folder.Path();
    ClearName().Type(c.typed);
    Enter();
    Esc();
    const int beepsBefore = p.bell.beeps;
    Run();
    EXPECT_EQ(state.currentDirectory, c.directory) << c.typed;
    EXPECT_EQ(p.bell.beeps - beepsBefore, c.beeps) << c.typed;
  }
}

TEST_F(LoadFileDialogTest, AFailedChangeBeepsAndListsWhereItIs) {
  ClearName().Type("nosuch\\*.wad");
  Enter();
  Check([&] {
    EXPECT_EQ(p.bell.beeps, 1);
    EXPECT_EQ(state.currentDirectory, folder.Path());
    ExpectSpan(18, 12, "*.wad" + std::string(39, ' '), kBlueLine);
    ExpectCell(1, 1, kListed[0], kCell);
  });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, ACurrentFolderRemovedFromOutsideGivesWayToItsNearestParent) {
  // Removed before the dialog opens: two levels gone, so it lands two levels up.
  folder.Folder("maps/deep/deeper");
  state.currentDirectory = folder / "maps/deep/deeper";
  std::filesystem::remove_all(folder / "maps/deep");
  Check([&] {
    EXPECT_EQ(p.bell.beeps, 1);
    EXPECT_EQ(state.currentDirectory, folder / "maps");
    ExpectCell(1, 1, "E2M1.WAD    ", kCell);
    ExpectCell(2, 1, "..\\         ", kCell);
  });
  // Removed while the dialog is open: the next listing moves up.
  Keys().Then([&] { std::filesystem::remove_all(folder / "maps"); });
  Enter();
  Check([&] {
    EXPECT_EQ(p.bell.beeps, 2);
    EXPECT_EQ(state.currentDirectory, folder.Path());
    ExpectCell(1, 1, kListed[0], kCell);
  });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, NoFileToSpareBeepsInsteadOfShowingAnEmptyFolder) {
  Keys().Then([&] { EXPECT_EQ(p.bell.beeps, 1); });
  Esc();
  {
    const FileLimit limit(0);
    EXPECT_EQ(Run(), kBlankName);
  }
  ExpectRestored();
}

// A folder too big for the memory left (as under a low ulimit -v) beeps and closes the
// dialog as if nothing was chosen; the session goes on with the screen as it was.
TEST_F(LoadFileDialogTest, RunningOutOfMemoryWhileListingBeepsAndClosesTheDialog) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  for (int i = 0; i < 3000; ++i) folder.File("level" + std::to_string(i) + ".wad");
  auto listShort = [this] {
    if (!LeaveOnlySpareMemory(64 << 10)) std::_Exit(2);
    const bool blank = Run() == kBlankName;
    bool restored = true;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        const Cell& now = p.console.CellAt(r, c);
        const Cell& then = before.CellAt(r, c);
        restored = restored && now.character == then.character && now.attribute == then.attribute;
      }
    }
    const bool stayed = state.currentDirectory == folder.Path();
    std::_Exit(blank && restored && stayed && p.bell.beeps == 1 ? 0 : 1);
  };
  EXPECT_EXIT(listShort(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadFileDialogTest, AFolderThatMayNotBeEnteredIsAFailedChange) {
  // Root may enter any folder, so the check runs as an ordinary user in a child process.
  ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
  folder.Folder("locked");
  ASSERT_EQ(chmod((folder / "locked").c_str(), 0), 0);
  auto tryToEnter = [this] {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
      std::fputs("cannot become user 65534 to test as an ordinary user\n", stderr);
      std::_Exit(2);
    }
    ClearName().Type("locked\\");
    Enter();
    Esc();
    Run();
    const bool stayed = state.currentDirectory == folder.Path() && p.bell.beeps == 1;
    std::_Exit(stayed ? 0 : 1);
  };
  EXPECT_EXIT(tryToEnter(), ::testing::ExitedWithCode(0), "");
}

TEST_F(LoadFileDialogTest, EnterOnOpenClosesOrReLists) {
  Tab();
  Times(3, scan::kDown);
  Tab();
  Enter();
  EXPECT_EQ(Run(), "FREEDO~1.WAD");

  Tab();
  Tab();
  Keys().PressExtended(scan::kShiftTab);
  Check([&] { ExpectCell(1, 1, kListed[0], kSelectedCell); });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, OtherKeysDoNothingInTheListAndOnTheButtons) {
  Tab();
  Keys().PressExtended(scan::kDown).Type("x").PressExtended(scan::kF1).Press(ascii::kBackspace);
  Check([&] {
    ExpectCell(2, 1, kListed[1], kSelectedCell);
    EXPECT_EQ(InfoLine().substr(0, 12), kListed[1]);
  });
  Tab();
  Keys().Type("x").PressExtended(scan::kDown).PressExtended(scan::kDelete);
  Check([&] { ExpectSpan(5, 48, "pen   ", kFocusedButton); });
  Tab();
  Keys().Type("x").PressExtended(scan::kLeft).Press(ascii::kBackspace);
  Check([&] { ExpectSpan(8, 45, " Cancel  ", kFocusedButton); });
  Enter();
  EXPECT_EQ(Run(), kListed[1]);
}

TEST_F(LoadFileDialogTest, AReListShowsTheFirstRowsWhateverTheScroll) {
  Tab();
  Times(2, scan::kRight);
  ShiftTab();
  Keys().Type("*");
  Enter();
  Check([&] {
    ExpectCell(1, 1, kListed[0], kCell);
    ExpectCell(1, 2, kBlankName, kCell);
  });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, AnEmptyCurrentDirectoryMeansTheWorkingDirectory) {
  const testing::CurrentDirectoryGuard inFolder(folder.Path());
  state.currentDirectory.clear();
  Check([&] { ExpectCell(1, 1, kListed[0], kCell); });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, AUsersFileTmpIsNeverTouched) {
  const std::string own = "my own notes, not a listing\r\n";
  folder.File("file.tmp", own);
  folder.File("maps/file.tmp", own);
  Enter();
  ClearName().Type("*");
  Enter();
  ClearName().Type("maps\\");
  Enter();
  Esc();
  Run();
  EXPECT_EQ(ReadFile(folder / "file.tmp"), own);
  EXPECT_EQ(ReadFile(folder / "maps/file.tmp"), own);
}

}  // namespace
}  // namespace cairnmill::dialog_test

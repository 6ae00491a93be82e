#include "files/load_file_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/headless.h"
#include "support/temp_folder.h"

namespace cairnmill {
namespace {

using testing::ReadFile;
using testing::SetLocalTime;
using testing::TempFolder;

constexpr uint8_t kNameMark = 0x7F;  // 15 on 7
constexpr uint8_t kPlainLabel = 0x70;
constexpr uint8_t kHotLetter = 0x7E;
constexpr uint8_t kButton = 0x20;  // 0 on 2
constexpr uint8_t kFocusedButton = 0x2F;
constexpr uint8_t kCell = 0x30;  // 0 on 3
constexpr uint8_t kSelectedCell = 0x2F;
constexpr uint8_t kListBox = 0x31;
constexpr uint8_t kBlueLine = 0x13;  // 3 on 1
constexpr uint8_t kNameText = 0x1F;  // 15 on 1
constexpr uint8_t kShadow = 0x08;

const std::string kBlankName(12, ' ');

// The tables the dialog reads and writes, as the tool keeps them.
struct DialogState {
  FileTable fileTable;
  ScreenSaveBuffer screenSave;
  std::string currentDirectory;

  DialogTables Tables() { return {fileTable, screenSave, currentDirectory}; }
};

class LoadFileDialogTest : public ::testing::Test {
 public:
  LoadFileDialogTest() : state_(std::make_unique<DialogState>()), state(*state_) {
    SetLocalTime(folder.File("doom.wad", std::string(1234, 'd')), 1994, 5, 1, 10, 0);
    SetLocalTime(folder.File("a.wad"), 2026, 12, 23, 21, 5);
    folder.File("e1.wad");
    folder.File("freedoom1.wad");
    folder.File("notes.txt");
    folder.Folder("maps");
    folder.File("maps/e2m1.wad");
    SetLocalTime(folder / "maps", 2020, 6, 7, 8, 9);
    folder.Folder("Old Levels");
    state.currentDirectory = folder.Path();
    PaintSomething();
  }

  // A screen whose every cell differs from its neighbours, so a restore shows its faults.
  void PaintSomething() {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        p.console.SetColors((r + c) % 16, (r * 3 + c) % 8);
        p.console.WriteAt(r, c, std::string(1, static_cast<char>('!' + (r * 7 + c) % 90)));
      }
    }
    before = p.console;
  }

  std::string Run() { return LoadFileDialog(state.Tables(), p.platform); }

  // Runs the check when the dialog next waits for a key; a check that never ran leaves
  // the script unfinished.
  void Check(std::function<void()> body) { p.keyboard.Then(std::move(body)); }
  void TearDown() override { EXPECT_TRUE(p.keyboard.Finished()); }

  ScriptedKeyboard& Keys() { return p.keyboard; }
  ScriptedKeyboard& Tab() { return Keys().Press(ascii::kTab); }
  ScriptedKeyboard& ShiftTab() { return Keys().PressExtended(scan::kShiftTab); }
  ScriptedKeyboard& Enter() { return Keys().Press(ascii::kEnter); }
  ScriptedKeyboard& Esc() { return Keys().Press(ascii::kEscape); }
  ScriptedKeyboard& Times(int count, uint8_t scanCode) {
    for (int i = 0; i < count; ++i) Keys().PressExtended(scanCode);
    return Keys();
  }
  // Empties the Name field ("*.wad" and blanks) from its first position.
  ScriptedKeyboard& ClearName() { return Times(5, scan::kDelete); }

  void ExpectSpan(int row, int column, std::string_view text, uint8_t attribute) const {
    for (size_t i = 0; i < text.size(); ++i) {
      const int c = column + static_cast<int>(i);
      EXPECT_EQ(p.console.CharAt(row, c), static_cast<uint8_t>(text[i])) << row << "," << c;
      EXPECT_EQ(p.console.AttrAt(row, c), attribute) << row << "," << c;
    }
  }
  void ExpectCell(int row, int column, std::string_view name, uint8_t attribute) const {
    ExpectSpan(row + 7, column == 2 ? 29 : 14, name, attribute);
  }
  void ExpectRestored() const {
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        ASSERT_EQ(p.console.CellAt(r, c).character, before.CellAt(r, c).character) << r << "," << c;
        ASSERT_EQ(p.console.CellAt(r, c).attribute, before.CellAt(r, c).attribute) << r << "," << c;
      }
    }
  }
  std::string InfoLine() const { return p.TextAt(19, 12, 41); }

  TempFolder folder;
  std::unique_ptr<DialogState> state_;
  DialogState& state;
  HeadlessPlatform p;
  Console before;
};

// The entries "*.wad" lists in the fixture folder, in table order.
const char* const kListed[] = {"A.WAD       ",  "DOOM.WAD    ",  "E1.WAD      ", "FREEDO~1.WAD",
                               "..\\         ", "MAPS\\       ", "OLDLEV~1\\   "};

TEST_F(LoadFileDialogTest, OpensAsTheDrawingStepsGiveIt) {
  Check([&] {
    const std::string box =
        "\xC9" + std::string(17, '\xCD') + " Load file " + std::string(17, '\xCD') + "\xBB";
    ExpectSpan(2, 10, box, 0x7F);
    for (int r = 3; r <= 19; ++r) {
      ExpectSpan(r, 10, "\xBA", 0x7F);
      ExpectSpan(r, 56, "\xBA", 0x7F);
      EXPECT_EQ(p.console.AttrAt(r, 57), kShadow);
      EXPECT_EQ(p.console.AttrAt(r, 58), kShadow);
    }
    ExpectSpan(20, 10, "\xC8" + std::string(45, '\xCD') + "\xBC", 0x7F);
    for (int c = 12; c <= 58; ++c) EXPECT_EQ(p.console.AttrAt(21, c), kShadow) << c;
    EXPECT_EQ(p.console.AttrAt(21, 11), before.AttrAt(21, 11));
    EXPECT_EQ(p.console.Border(), 0);

    ExpectSpan(4, 13, "N", kHotLetter);
    ExpectSpan(4, 14, "ame", kNameMark);
    ExpectSpan(7, 13, "F", kHotLetter);
    ExpectSpan(7, 14, "iles", kPlainLabel);
    ExpectSpan(3, 11, std::string(45, ' '), 0x7F);

    // The Name field: its background is blue; the text is drawn before the first key.
    EXPECT_EQ(p.console.AttrAt(5, 13) >> 4, 1);
    ExpectSpan(5, 14, "*.wad       ", kNameText);
    for (int c = 26; c <= 42; ++c) {
      EXPECT_EQ(p.console.CharAt(5, c), ' ');
      EXPECT_EQ(p.console.AttrAt(5, c) >> 4, 1);
    }
    EXPECT_EQ(p.console.CursorRow(), 5);
    EXPECT_EQ(p.console.CursorColumn(), 14);
    EXPECT_TRUE(p.console.CursorVisible());

    for (int r = 1; r <= 8; ++r) {
      ExpectSpan(r + 7, 13, " ", kListBox);
      ExpectSpan(r + 7, 27, "\xB3 ", kListBox);
      ExpectSpan(r + 7, 41, "  ", kListBox);
      ExpectCell(r, 1, r <= 7 ? kListed[r - 1] : kBlankName, kCell);
      ExpectCell(r, 2, kBlankName, kCell);
    }
    ExpectSpan(16, 13, "\x11" + std::string(28, '\xB1') + "\x10", kBlueLine);
    ExpectSpan(17, 11, std::string(45, ' '), 0x7F);
    ExpectSpan(18, 11, " \\*.wad" + std::string(38, ' '), kBlueLine);
    ExpectSpan(19, 11, " A.WAD               1  12-23-26   9:05p  ", kBlueLine);
    ExpectSpan(19, 53, "   ", kBlueLine);

    ExpectSpan(5, 45, "  ", kButton);
    ExpectSpan(5, 47, "O", 0x2E);
    ExpectSpan(5, 48, "pen", 0x2B);
    ExpectSpan(5, 51, "   ", kButton);
    ExpectSpan(8, 45, " Cancel  ", kButton);
    ExpectSpan(5, 54, "\xDC", 0x70);
    ExpectSpan(8, 54, "\xDC", 0x70);
    ExpectSpan(6, 46, std::string(9, '\xDC'), 0x07);
    ExpectSpan(9, 46, std::string(9, '\xDC'), 0x07);
    ExpectSpan(6, 45, " ", 0x7F);
  });
  Esc();
  EXPECT_EQ(Run(), kBlankName);
  ExpectRestored();
}

TEST_F(LoadFileDialogTest, NameFieldKeysEditTheText) {
  const struct {
    const char* what;
    std::function<void(LoadFileDialogTest&)> keys;
    const char* result;  // through Shift+Tab to Cancel and Enter
  } cases[] = {
      {"nothing typed", [](auto&) {}, "*.wad       "},
      {"insert at the start", [](auto& t) { t.Keys().Type("x"); }, "x*.wad      "},
      {"Delete", [](auto& t) { t.Times(1, scan::kDelete); }, ".wad        "},
      {"Backspace", [](auto& t) { t.Times(2, scan::kRight).Press(ascii::kBackspace); },
       "*wad        "},
      {"Backspace at the start", [](auto& t) { t.Keys().Press(ascii::kBackspace); },
       "*.wad       "},
      {"Left stops at 1", [](auto& t) { t.Times(3, scan::kLeft).Type("x"); }, "x*.wad      "},
      {"Right and insert inside", [](auto& t) { t.Times(2, scan::kRight).Type("zz"); },
       "*.zzwad     "},
      {"typing past the end", [](auto& t) { t.Times(20, scan::kRight).Type("q"); }, "*.wad       "},
      {"cut at twelve", [](auto& t) { t.ClearName().Type("abcdefghijklmn"); }, "abcdefghijkl"},
      {"an insertion pushes the last character out",
       [](auto& t) {
         t.ClearName().Type("abcdefghijkl");
         t.Times(12, scan::kLeft).Type("Z");
       },
       "Zabcdefghijk"},
      {"unknown keys", [](auto& t) { t.Keys().PressExtended(scan::kF1).PressAlt('x').Press(1); },
       "*.wad       "},
  };
  for (const auto& c : cases) {
    c.keys(*this);
    ShiftTab();
    Enter();
    EXPECT_EQ(Run(), c.result) << c.what;
    ExpectRestored();
  }
}

TEST_F(LoadFileDialogTest, TheCursorFollowsCursorPosUpTo28) {
  Times(2, scan::kRight);
  Check([&] { EXPECT_EQ(p.console.CursorColumn(), 16); });
  Times(40, scan::kRight);
  Check([&] { EXPECT_EQ(p.console.CursorColumn(), 41); });
  Keys().Type("q");
  Check([&] { EXPECT_EQ(p.console.CursorColumn(), 41); });
  Keys().Press(ascii::kBackspace);
  Check([&] {
    EXPECT_EQ(p.console.CursorColumn(), 40);
    ExpectSpan(5, 14, "*.wad       ", kNameText);
  });
  Esc();
  EXPECT_EQ(Run(), kBlankName);
}

TEST_F(LoadFileDialogTest, EnterInTheNameField) {
  // Without a wildcard it closes with the text as typed.
  ClearName().Type("doom.wad");
  Enter();
  EXPECT_EQ(Run(), "doom.wad    ");
  ExpectRestored();

  // With one it lists again and stays, the cursor back at the start.
  Enter();
  Check([&] {
    ExpectSpan(18, 12, "*.wad" + std::string(39, ' '), kBlueLine);
    EXPECT_EQ(p.console.CursorColumn(), 14);
    EXPECT_TRUE(p.console.CursorVisible());
    ExpectSpan(4, 14, "ame", kNameMark);
  });
  Keys().Type("x");
  ShiftTab();
  Enter();
  EXPECT_EQ(Run(), "x*.wad      ");
}

TEST_F(LoadFileDialogTest, EscGivesBlanksFromEveryPlace) {
  for (int tabs = 0; tabs < 4; ++tabs) {
    Keys().Type("zz");
    for (int i = 0; i < tabs; ++i) Tab();
    Esc();
    EXPECT_EQ(Run(), kBlankName) << tabs;
    ExpectRestored();
  }
}

TEST_F(LoadFileDialogTest, TheFocusRingAndItsMarks) {
  struct Marks {
    uint8_t open, cancel, name, files;
  };
  auto expect = [this](Marks m, const char* where) {
    SCOPED_TRACE(where);
    ExpectSpan(5, 48, "pen   ", m.open);
    ExpectSpan(8, 45, " Cancel  ", m.cancel);
    ExpectSpan(4, 14, "ame", m.name);
    ExpectSpan(7, 14, "iles", m.files);
  };
  Tab();
  Check([=, this] {
    expect({kButton, kButton, kPlainLabel, kNameMark}, "Files");
    EXPECT_FALSE(p.console.CursorVisible());
  });
  Tab();
  Check([=] { expect({kFocusedButton, kButton, kPlainLabel, kPlainLabel}, "Open"); });
  Tab();
  Check([=] { expect({kButton, kFocusedButton, kPlainLabel, kPlainLabel}, "Cancel"); });
  Tab();
  Check([=, this] {
    expect({kButton, kButton, kNameMark, kPlainLabel}, "Name");
    EXPECT_TRUE(p.console.CursorVisible());
  });
  ShiftTab();
  Check([=] { expect({kButton, kFocusedButton, kPlainLabel, kPlainLabel}, "Cancel again"); });
  ShiftTab();
  Check([=] { expect({kFocusedButton, kButton, kPlainLabel, kPlainLabel}, "Open again"); });
  ShiftTab();
  Check([=] { expect({kButton, kButton, kPlainLabel, kNameMark}, "Files again"); });
  ShiftTab();
  Check([=] { expect({kButton, kButton, kNameMark, kPlainLabel}, "Name again"); });
  Esc();
  Run();
}

TEST_F(LoadFileDialogTest, ShiftTabReachesCancelAtOnceAndReturnsTheSpec) {
  ShiftTab();
  Check([&] {
    // The light cyan of "pen" ends when the focus first leaves the Name field.
    ExpectSpan(5, 48, "pen   ", kButton);
    ExpectSpan(8, 45, " Cancel  ", kFocusedButton);
  });
  Enter();
  EXPECT_EQ(Run(), "*.wad       ");
}

TEST_F(LoadFileDialogTest, TabIntoTheListTakesRowOneAndCancelReturnsIt) {
  Tab();
  Check([&] {
    ExpectCell(1, 1, kListed[0], kSelectedCell);
    // The Name field on the screen is not redrawn.
    ExpectSpan(5, 14, "*.wad       ", kNameText);
  });
  Tab();
  Tab();
  Enter();
  EXPECT_EQ(Run(), "A.WAD       ");
}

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

TEST_F(LoadFileDialogTest, EnterOnADirectoryReturnsItsName) {
  Tab();
  Times(5, scan::kDown);
  Enter();
  EXPECT_EQ(Run(), "MAPS\\       ");
  EXPECT_EQ(state.currentDirectory, folder.Path());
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

TEST_F(LoadFileDialogTest, ScrollingStopsAtColumn123) {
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
  Keys().PressExtended(scan::kRight);
  Check([&] {
    ExpectCell(1, 1, name(985), kCell);
    ExpectCell(1, 2, name(993), kSelectedCell);
  });
  Times(7, scan::kDown);
  Enter();
  EXPECT_EQ(Run(), name(1000));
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
  const std::string saved = std::filesystem::current_path();
  std::filesystem::current_path(folder.Path());
  state.currentDirectory.clear();
  Check([&] { ExpectCell(1, 1, kListed[0], kCell); });
  Esc();
  Run();
  std::filesystem::current_path(saved);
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
}  // namespace cairnmill

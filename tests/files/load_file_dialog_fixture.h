// The Load file dialog's test fixture: a folder of WADs and subfolders, the tables the
// dialog reads and writes, a screen that shows a faulty restore, and the dialog's colours.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "files/load_file_dialog.h"
#include "screen/palette.h"
#include "support/file_limit.h"
#include "support/headless.h"
#include "support/memory_limit.h"
#include "support/temp_folder.h"

namespace cairnmill::dialog_test {

using testing::FileLimit;
using testing::kAddressLimitsWork;
using testing::LeaveOnlySpareMemory;
using testing::ReadFile;
using testing::SetLocalTime;
using testing::TempFolder;

constexpr uint8_t kFrame = palette::kDialog.Attribute();
constexpr uint8_t kNameMark = palette::kDialog.Attribute();
constexpr uint8_t kPlainLabel = 0x70;     // 0 on 7
constexpr uint8_t kHotLetter = 0x7E;      // 14 on 7
constexpr uint8_t kButton = 0x20;         // 0 on 2
constexpr uint8_t kFocusedButton = 0x2F;  // 15 on 2
constexpr uint8_t kCell = 0x30;           // 0 on 3
constexpr uint8_t kSelectedCell = 0x2F;   // 15 on 2
constexpr uint8_t kListBox = 0x31;        // 1 on 3
constexpr uint8_t kBlueLine = 0x13;       // 3 on 1
constexpr uint8_t kNameText = 0x1F;       // 15 on 1
constexpr uint8_t kShadow = palette::kShadow.Attribute();
// The colours the dialog has always shown, as its roles in the palette give them.
static_assert(kPlainLabel == palette::kDialogLabel.Attribute());
static_assert(kHotLetter == palette::kDialogHotLetter.Attribute());
static_assert(kButton == palette::kButton.Attribute());
static_assert(kFocusedButton == palette::kFocusedButton.Attribute());
static_assert(kCell == palette::kListName.Attribute());
static_assert(kSelectedCell == palette::kSelectedFile.Attribute());
static_assert(kListBox == palette::kListBox.Attribute());
static_assert(kBlueLine == palette::kListingLine.Attribute());
static_assert(kNameText == palette::kNameText.Attribute());

inline const std::string kBlankName(12, ' ');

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
inline const char* const kListed[] = {"A.WAD       ", "DOOM.WAD    ",  "E1.WAD      ",
                                      "FREEDO~1.WAD", "..\\         ", "MAPS\\       ",
                                      "OLDLEV~1\\   "};

}  // namespace cairnmill::dialog_test

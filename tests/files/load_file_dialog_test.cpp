// The Load file dialog as it opens: its drawing, the Name field, the focus ring and the
// buttons.
#include <gtest/gtest.h>

#include "files/load_file_dialog_fixture.h"

namespace cairnmill::dialog_test {
namespace {

// The frame, its title and shadow, and the labels.
void ExpectFrame(const LoadFileDialogTest& t) {
  const Console& console = t.p.console;
  // The top edge is 47 cells wide, columns 10 to 56: a corner, 17 double lines, the 11 characters
  // of the title, 17 more lines and a corner. The bottom edge fills the same columns with 45 lines
  // between its corners.
  const std::string box =
      "\xC9" + std::string(17, '\xCD') + " Load file " + std::string(17, '\xCD') + "\xBB";
  t.ExpectSpan(2, 10, box, kFrame);
  for (int r = 3; r <= 19; ++r) {
    t.ExpectSpan(r, 10, "\xBA", kFrame);
    t.ExpectSpan(r, 56, "\xBA", kFrame);
    EXPECT_EQ(console.AttrAt(r, 57), kShadow);
    EXPECT_EQ(console.AttrAt(r, 58), kShadow);
  }
  t.ExpectSpan(20, 10, "\xC8" + std::string(45, '\xCD') + "\xBC", kFrame);
  for (int c = 12; c <= 58; ++c) EXPECT_EQ(console.AttrAt(21, c), kShadow) << c;
  // The bottom shadow starts two columns in from the frame's left edge at 10, so column 11 must
  // still have the attribute it had before the dialog opened.
  EXPECT_EQ(console.AttrAt(21, 11), t.before.AttrAt(21, 11));
  EXPECT_EQ(console.Border(), 0);

  t.ExpectSpan(4, 13, "N", kHotLetter);
  // The focus starts on the Name field, so this label has the mark while Files stays plain. The
  // first letter is checked apart because its colour differs from the rest.
  t.ExpectSpan(4, 14, "ame", kNameMark);
  t.ExpectSpan(7, 13, "F", kHotLetter);
  t.ExpectSpan(7, 14, "iles", kPlainLabel);
  t.ExpectSpan(3, 11, std::string(45, ' '), kFrame);
}

// The Name field, the list, the spec and info lines.
void ExpectFields(const LoadFileDialogTest& t) {
  const Console& console = t.p.console;
  // The Name field: its background is blue; the text is drawn before the first key.
  EXPECT_EQ(console.AttrAt(5, 13) >> 4, 1);
  t.ExpectSpan(5, 14, "*.wad       ", kNameText);
  // The twelve characters of the name end at column 25, but the blue goes on to column 42. The
  // shift by 4 leaves just the background half of the attribute.
  for (int c = 26; c <= 42; ++c) {
    EXPECT_EQ(console.CharAt(5, c), ' ');
    EXPECT_EQ(console.AttrAt(5, c) >> 4, 1);
  }
  EXPECT_EQ(console.CursorRow(), 5);
  EXPECT_EQ(console.CursorColumn(), 14);
  EXPECT_TRUE(console.CursorVisible());

  for (int r = 1; r <= 8; ++r) {
    t.ExpectSpan(r + 7, 13, " ", kListBox);
    t.ExpectSpan(r + 7, 27, "\xB3 ", kListBox);
    t.ExpectSpan(r + 7, 41, "  ", kListBox);
    // Seven entries are listed, so the eighth row and the whole second column are blank cells.
    // ExpectCell adds 7, which puts list row 1 on screen row 8.
    t.ExpectCell(r, 1, r <= 7 ? kListed[r - 1] : kBlankName, kCell);
    t.ExpectCell(r, 2, kBlankName, kCell);
  }
  t.ExpectSpan(16, 13, "\x11" + std::string(28, '\xB1') + "\x10", kBlueLine);
  t.ExpectSpan(17, 11, std::string(45, ' '), kFrame);
  // On opening, the spec follows a backslash and so starts at column 13; after Enter lists again
  // it starts at column 12, without one.
  t.ExpectSpan(18, 11, " \\*.wad" + std::string(38, ' '), kBlueLine);
  // The first entry is described although the focus is on the Name field. The fixture dates it
  // 21:05 on 23 December 2026, shown as 12-23-26 and 9:05p.
  t.ExpectSpan(19, 11, " A.WAD               1  12-23-26   9:05p  ", kBlueLine);
  t.ExpectSpan(19, 53, "   ", kBlueLine);
}

// Each button is nine cells wide, columns 45 to 53, and its shadow is made of lower half blocks.
// In column 54, 0x70 puts the black half at the bottom; in the row below, 0x07 swaps the colours
// so that the black half is at the top. That row starts one column in, so column 45 keeps the
// frame's colour.
void ExpectButtons(const LoadFileDialogTest& t) {
  t.ExpectSpan(5, 45, "  ", kButton);
  t.ExpectSpan(5, 47, "O", 0x2E);
  t.ExpectSpan(5, 48, "pen", 0x2B);
  t.ExpectSpan(5, 51, "   ", kButton);
  t.ExpectSpan(8, 45, " Cancel  ", kButton);
  t.ExpectSpan(5, 54, "\xDC", 0x70);
  t.ExpectSpan(8, 54, "\xDC", 0x70);
  t.ExpectSpan(6, 46, std::string(9, '\xDC'), 0x07);
  t.ExpectSpan(9, 46, std::string(9, '\xDC'), 0x07);
  t.ExpectSpan(6, 45, " ", kFrame);
}

TEST_F(LoadFileDialogTest, OpensAsTheDrawingStepsGiveIt) {
  // The check is queued here and runs inside Run(), once the dialog is drawn and waits for a key.
  // After Run() the old screen is back, so the drawing could no longer be examined.
  Check([&] {
    ExpectFrame(*this);
    ExpectFields(*this);
    ExpectButtons(*this);
  });
  Esc();
  EXPECT_EQ(Run(), kBlankName);
  ExpectRestored();
}

TEST_F(LoadFileDialogTest, NameFieldKeysEditTheText) {
  // Each Run() opens the dialog anew, so every case edits a fresh "*.wad" from its first position.
  // Leaving through Cancel returns the edited text, where Esc would give blanks and hide it.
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
         // Twelve letters leave the cursor at position 13, so twelve Lefts bring it back to 1; Z
         // goes in there and the l drops off the end.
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
  // Position 1 is screen column 14, so two Rights give 16, and the last position, 28, is column
  // 41. The text holds twelve characters, so a q typed at 28 changes nothing and Backspace there
  // just moves the cursor to column 40.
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
  // The result is padded to twelve characters: eight typed, four blanks.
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
  // No Tab to three Tabs put the focus on Name, Files, Open and Cancel in turn. Typing zz first
  // keeps the text from being blank, so the blank result must come from Esc.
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
  // The checks run later, inside Run(), and hold a copy of expect. Those that also read p.console
  // capture this by name; the others reach the fixture through the copy.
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
  // The list was never entered, so the spec is still the Name field's text.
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
  // Entering the list made its first entry the spec, so going on through Open to Cancel returns
  // that name.
  Tab();
  Tab();
  Enter();
  EXPECT_EQ(Run(), "A.WAD       ");
}

}  // namespace
}  // namespace cairnmill::dialog_test

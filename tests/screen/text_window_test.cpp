/*
 * Checks window drawing, saving and restoring of screen rectangles, and the monochrome look of the
 * palette's roles, by reading single cells of an in-memory 80 by 25 console with rows and columns
 * counted from 1. The drawing and restoring tests mostly fill the screen with a pattern, keep a
 * copy of the console, act on it and compare cell by cell, so a stray write shows up as well as a
 * missing one. DrawWindow paints in the console's current colours and leaves others behind, so
 * colours are set before each call. The palette tests follow a role's look from UseColours into
 * the cells, then through a window and a restore.
 */
#include "screen/text_window.h"

#include <gtest/gtest.h>

#include "screen/palette.h"
#include "support/headless.h"

namespace cairnmill {
namespace {

// Width and height are distances to the far edge, not counts of cells: left 5 with width 70 covers
// columns 5 to 75, which is 71 columns.
struct WindowCase {
  const char* title;
  int left, top, width, height, foreground, background;
  // Screen column of the title's first character. These values equal left + (width - length) / 2,
  // with a half going to the even column: 5 + (70 - 17) / 2 = 31.5 gives 32, while 5 + (40 - 17) /
  // 2 = 16.5 gives 16.
  int titleColumn;
};

// Every window the tool draws, with where its title lands.
const WindowCase kWindows[] = {
    {"Current Settings:", 5, 5, 70, 15, 15, 1, 32},
    {" Load file ", 10, 2, 46, 18, 15, 7, 28},
    {"Compiled Wad ExMy", 5, 5, 40, 6, 15, 1, 16},
    {"Loading Wad ExMy", 5, 5, 40, 6, 15, 1, 17},
    {"Compiled Wad Name", 5, 5, 40, 6, 15, 1, 16},
    {"Compiling...", 10, 11, 40, 4, 15, 7, 24},
    {"Help", 20, 5, 40, 15, 15, 3, 38},
    {"What the future holds", 5, 5, 51, 15, 15, 1, 20},
};

// A screen of distinct characters so a shadow shows which character it kept.
void FillPattern(Console& console) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      console.SetColors((r + c) % 16, (r * 3 + c) % 8);
      // The letter moves on by one along a row and by two down a column (80 % 26 is 2), so
      // neighbouring cells differ and a copy that is off by one cell is noticed.
      console.WriteAt(r, c, std::string(1, static_cast<char>('A' + (r * 80 + c) % 26)));
    }
  }
}

TEST(DrawWindowTest, EveryWindowOfTheToolCellByCell) {
  for (const WindowCase& w : kWindows) {
    SCOPED_TRACE(w.title);
    Console console;
    FillPattern(console);
    const Console before = console;
    console.SetColors(w.foreground, w.background);
    DrawWindow(console, w.left, w.top, w.width, w.height, w.title);

    const int right = w.left + w.width, bottom = w.top + w.height;
    // The background sits in the high four bits and the foreground in the low four: white 15 on
    // blue 1 is 31, or 0x1F.
    const uint8_t windowAttr = static_cast<uint8_t>(w.background * 16 + w.foreground);
    const std::string title = w.title;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) {
        SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
        const Cell& cell = console.CellAt(r, c);
        const bool inWindow = r >= w.top && r <= bottom && c >= w.left && c <= right;
        // The shadow is one row below the window and two columns to its right, starting two
        // columns in and one row down. For the window at 5, 5 with size 70 by 15 that is row 21,
        // columns 7 to 77, and columns 76 and 77 of rows 6 to 20.
        const bool inShadow = (r == bottom + 1 && c >= w.left + 2 && c <= right + 2) ||
                              (r >= w.top + 1 && r <= bottom && (c == right + 1 || c == right + 2));
        if (inWindow) {
          EXPECT_EQ(cell.attribute, windowAttr);
          uint8_t expected = ' ';
          const bool topOrBottom = r == w.top || r == bottom;
          const bool side = c == w.left || c == right;
          if (topOrBottom && side) {
            // Codes of the double-line frame in the PC character set: 201 and 187 are the top
            // corners, 200 and 188 the bottom ones, 205 the horizontal line and 186 the vertical
            // one.
            expected = r == w.top ? (c == w.left ? 201 : 187) : (c == w.left ? 200 : 188);
          } else if (topOrBottom) {
            expected = 205;
          } else if (side) {
            expected = 186;
          }
          // The title replaces part of the top edge, so this check comes after the frame's
          // character has been chosen.
          if (r == w.top && c >= w.titleColumn && c < w.titleColumn + int(title.size())) {
            expected = static_cast<uint8_t>(title[c - w.titleColumn]);
          }
          EXPECT_EQ(cell.character, expected);
        } else if (inShadow) {
          EXPECT_EQ(cell.attribute, palette::kShadow.Attribute());
          EXPECT_EQ(cell.character, before.CharAt(r, c));
        } else {
          EXPECT_EQ(cell.character, before.CharAt(r, c));
          EXPECT_EQ(cell.attribute, before.AttrAt(r, c));
        }
      }
    }
    // DrawWindow ends in dark grey on black, not in the window's colours, so a caller has to set
    // colours again before writing inside.
    EXPECT_EQ(console.Foreground(), 8);
    EXPECT_EQ(console.Background(), 0);
    EXPECT_FALSE(console.CursorVisible());
  }
}

TEST(DrawWindowTest, DrawingTwiceGivesTheSamePicture) {
  Console console;
  FillPattern(console);
  console.SetColors(15, 1);
  DrawWindow(console, 5, 5, 40, 6, "Compiled Wad Name");
  const Console once = console;
  // Needed again because the first call changed the current colours. The second window also falls
  // on the first one's shadow, which must not change further.
  console.SetColors(15, 1);
  DrawWindow(console, 5, 5, 40, 6, "Compiled Wad Name");
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(console.CharAt(r, c), once.CharAt(r, c));
      EXPECT_EQ(console.AttrAt(r, c), once.AttrAt(r, c));
    }
  }
}

// Width 1 still gives two columns, 10 and 11, and height 1 two rows. The corners then touch, and
// the stretch between them must be empty rather than run backwards or overwrite them.
TEST(DrawWindowTest, WidthOneAndHeightOneHaveNoEdgeLinesAndNoInterior) {
  Console console;
  console.SetColors(15, 1);
  DrawWindow(console, 10, 10, 1, 4, "");
  for (int r = 11; r <= 13; ++r) {
    EXPECT_EQ(console.CharAt(r, 10), 186);
    EXPECT_EQ(console.CharAt(r, 11), 186);
  }
  EXPECT_EQ(console.CharAt(10, 10), 201);
  EXPECT_EQ(console.CharAt(10, 11), 187);
  EXPECT_EQ(console.CharAt(14, 10), 200);
  EXPECT_EQ(console.CharAt(14, 11), 188);

  Console flat;
  flat.SetColors(15, 1);
  DrawWindow(flat, 10, 10, 5, 1, "");
  for (int c = 11; c <= 14; ++c) {
    EXPECT_EQ(flat.CharAt(10, c), 205);
    EXPECT_EQ(flat.CharAt(11, c), 205);
  }
  EXPECT_EQ(flat.CharAt(10, 10), 201);
  EXPECT_EQ(flat.CharAt(11, 15), 188);
}

TEST(SaveRegionTest, RestoreBringsBackEveryCellAndEndsInTheLastCellsColours) {
  Console console;
  FillPattern(console);
  const Console before = console;
  ScreenSaveBuffer buffer;
  // SaveRegion takes left, top, right, bottom, unlike DrawWindow. The window below ends at column
  // 56 and row 20, and its shadow reaches column 58 and row 21, so the rectangle includes the
  // shadow.
  SaveRegion(console, buffer, 10, 2, 58, 21);
  console.SetColors(15, 7);
  DrawWindow(console, 10, 2, 46, 18, " Load file ");
  RestoreRegion(console, buffer, 10, 2, 58, 21);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(console.CharAt(r, c), before.CharAt(r, c));
      EXPECT_EQ(console.AttrAt(r, c), before.AttrAt(r, c));
    }
  }
  // The bottom right cell is the last one restored, and its colours stay current: here foreground
  // (21 + 58) % 16 = 15 and background (63 + 58) % 8 = 1.
  EXPECT_EQ(console.Background() * 16 + console.Foreground(), before.AttrAt(21, 58));
}

// A saved cell is kept by its place on the screen, not by the rectangle it came with. Columns 7
// and 8 are saved twice, so restoring the first rectangle gives "AABB"; column 9 was saved too but
// lies outside the restored rectangle and stays 'x'.
TEST(SaveRegionTest, OverlappingSavesKeepTheLaterCopyInTheOverlap) {
  Console console;
  console.SetColors(1, 7);
  console.WriteAt(5, 5, "AAAA");
  ScreenSaveBuffer buffer;
  SaveRegion(console, buffer, 5, 5, 8, 5);  // AAAA
  console.SetColors(2, 0);
  console.WriteAt(5, 7, "BBBB");  // columns 7-10
  SaveRegion(console, buffer, 7, 5, 10, 5);
  console.SetColors(3, 3);
  console.WriteAt(5, 1, std::string(20, 'x'));
  RestoreRegion(console, buffer, 5, 5, 8, 5);
  EXPECT_EQ(console.CharAt(5, 5), 'A');
  EXPECT_EQ(console.AttrAt(5, 5), 0x71);
  EXPECT_EQ(console.CharAt(5, 7), 'B');
  EXPECT_EQ(console.AttrAt(5, 7), 0x02);
  EXPECT_EQ(console.CharAt(5, 9), 'x');
}

TEST(SaveRegionTest, ARectanglePastTheScreenKeepsToTheScreen) {
  // Whatever lies next to the buffer must not be written over.
  struct {
    ScreenSaveBuffer buffer;
    // Starts as zeros, while the pattern holds only letters, so a saved cell spilling past the
    // buffer would leave a nonzero character here.
    std::array<SavedCell, 200> after{};
  } guarded;
  Console console;
  FillPattern(console);
  const Console before = console;
  SaveRegion(console, guarded.buffer, 1, 18, 85, 26);
  console.SetColors(15, 1);
  // The window and its shadow reach column 77 and row 24, inside the screen, so the part of the
  // rectangle that exists is enough to bring everything back.
  DrawWindow(console, 5, 18, 70, 5, "");
  RestoreRegion(console, guarded.buffer, 1, 18, 85, 26);
  for (const SavedCell& cell : guarded.after) EXPECT_EQ(cell.character, 0);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(console.CharAt(r, c), before.CharAt(r, c));
      EXPECT_EQ(console.AttrAt(r, c), before.AttrAt(r, c));
    }
  }
}

// Without colour each role keeps the part it plays: the selection reversed, hot letters
// underlined, the focused place (and the frames in white on grey or cyan) in bold.
TEST(PaletteTest, EachRoleCarriesItsMonochromeLook) {
  constexpr uint8_t kReverse = mono::kReverse, kUnderline = mono::kUnderline, kBold = mono::kBold;
  const struct {
    ColourPair role;
    const char* part;
    uint8_t look;
  } cases[] = {
      {palette::kMenuBar, "menu bar, menu items", 0},
      {palette::kDialogLabel, "the dialog's labels", 0},
      {palette::kHotLetter, "hot letters", kUnderline},
      {palette::kDialogHotLetter, "the dialog's hot letters", kUnderline},
      {palette::kSelectedItem, "the selected menu item", kReverse},
      {palette::kButton, "a button", kReverse},
      {palette::kButtonFirstWord, "the Open button's first word", kReverse},
      {palette::kSelectedHot, "the hot letter of the selected item", kReverse | kUnderline},
      {palette::kButtonHot, "the hot letter of a button", kReverse | kUnderline},
      {palette::kFocusedButton, "the focused button", kReverse | kBold},
      {palette::kSelectedFile, "the selected file", kReverse | kBold},
      {palette::kDialogFocusLabel, "the dialog's focused place", kBold},
      {palette::kDialog, "the dialog's frame", kBold},
      {palette::kPromptField, "a prompt's field", kBold},
      {palette::kHelp, "a help page's frame", kBold},
      {palette::kHelpText, "a help page's text", 0},
      {palette::kListName, "the file list", 0},
      {palette::kListBox, "the file list's box", 0},
      {palette::kListingLine, "the info line", 0},
      {palette::kNameText, "the Name field", 0},
      {palette::kSettings, "the settings window", 0},
      {palette::kFuturePage, "the Future page", 0},
      {palette::kDesktop, "the desktop", 0},
      {palette::kShadow, "shadows", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.part);
    Console console;
    // A role sets both the colour attribute and the look for later writes, and the two are checked
    // separately on the cell.
    UseColours(console, c.role);
    console.WriteAt(3, 4, "x");
    EXPECT_EQ(console.AttrAt(3, 4), c.role.Attribute());
    EXPECT_EQ(console.CellAt(3, 4).monoLook, c.look);
  }
}

// A window's shadow and a restored rectangle keep the look as they keep the colours.
TEST(PaletteTest, ShadowsAndRestoresKeepTheLook) {
  Console console;
  // This role carries two flags, reverse and underline, so losing either one shows in the last
  // check.
  UseColours(console, palette::kSelectedHot);
  console.Clear();
  ScreenSaveBuffer buffer;
  SaveRegion(console, buffer, 1, 1, 80, 25);
  UseColours(console, palette::kHelp);
  DrawWindow(console, 20, 5, 40, 15, "Help");
  EXPECT_EQ(console.CellAt(6, 21).monoLook, mono::kBold);
  // Row 21 is just below the window's bottom edge at row 20. The shadow makes the cell plain
  // although reverse and underline lay there before.
  EXPECT_EQ(console.CellAt(21, 30).monoLook, mono::kPlain) << "the shadow";
  RestoreRegion(console, buffer, 1, 1, 80, 25);
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      // ASSERT stops at the first wrong cell instead of reporting up to 2000 of them.
      ASSERT_EQ(console.CellAt(r, c).monoLook, mono::kReverse | mono::kUnderline) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace cairnmill

/*
 * Runs the whole tool on a scripted keyboard and compares the text and colours of its 25 by 80
 * screen with what the main screen should show. A test first queues keys and checks, and nothing
 * happens until RunTool plays them in order; it leaves by ScriptEnded when the script runs out, or
 * by ProcessExited when the tool quits. RestingCell and PanelRow work out the expected screen
 * independently of the drawing code, and ExpectRestingScreen compares the console with both.
 */
#include "app/main_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/palette.h"
#include "support/headless.h"
#include "support/tool_version.h"

namespace cairnmill {
namespace {

// The resting main screen, cell by cell: what start-up paints and the main loop keeps.
struct ExpectedCell {
  // Zero means that the character is not compared at this cell, only the attribute.
  uint8_t character;
  uint8_t attribute;
};

// Rows and columns count from 1, as on the console, so each index into a string takes off the
// column where its text starts.
ExpectedCell RestingCell(int row, int column, const std::string& clock) {
  constexpr uint8_t kBar = palette::kMenuBar.Attribute(), kHot = palette::kHotLetter.Attribute(),
                    kShade = palette::kDesktop.Attribute(),
                    kWindow = palette::kSettings.Attribute(),
                    kShadow = palette::kShadow.Attribute();
  if (row == 1) {
    // Needs a clock text of eight characters: with the blank added, columns 72 to 80 read indexes
    // 0 to 8.
    if (column >= 72) {
      const std::string text = clock + " ";
      return {static_cast<uint8_t>(text[column - 72]), kBar};
    }
    // The hot letters F and P stand at indexes 2 and 8, which are columns 3 and 9; past column 12
    // the bar is blank up to the clock.
    const std::string bar = "  File  Pwad";
    const uint8_t c = column <= int(bar.size()) ? uint8_t(bar[column - 1]) : uint8_t(' ');
    return {c, (column == 3 || column == 9) ? kHot : kBar};
  }
  if (row == 25) {
    const std::string& title = testing::kToolTitle;
    const bool inTitle = column >= 21 && column < 21 + int(title.size());
    return {inTitle ? uint8_t(title[column - 21]) : uint8_t(' '), kBar};
  }
  if (row >= 5 && row <= 20 && column >= 5 && column <= 75) {
    return {0, kWindow};  // the character is checked by the panel tests below
  }
  // The window covers rows 5 to 20 and columns 5 to 75; its shadow is the two columns to its right
  // and the row below, shifted down by one row and right by two columns.
  const bool shadow = (row >= 6 && row <= 20 && (column == 76 || column == 77)) ||
                      (row == 21 && column >= 7 && column <= 77);
  return {0xB0, shadow ? kShadow : kShade};
}

// The panel text of an empty table, row by row within the window's interior.
std::string PanelRow(int row) {
  std::string line(69, ' ');  // columns 6-74
  auto put = [&](int column, const std::string& text) {
    // Overwrites as many characters as it puts in, so the line stays 69 long; column 20 is index
    // 14.
    line.replace(column - 6, text.size(), text);
  };
  if (row == 6) put(20, "Current WAD:<untitled>");
  if (row == 7) put(7, "Episode\x1A");
  if (row == 8) {
    put(7, "Mission\x19");
    put(20, " 1 ");
    put(40, " 2 ");
    put(60, " 3 ");
  }
  // Missions 1 to 9 take rows 9 to 17, and each episode has its own column, 20 apart.
  if (row >= 9 && row <= 17) {
    put(8, " " + std::to_string(row - 8) + " ");
    for (int column : {15, 35, 55}) put(column, "   <none>");
  }
  return line;
}

// Reads the clock when the check runs, so a test may change the time first. The window's text is
// compared a row at a time after the cells, because RestingCell leaves it out.
void ExpectRestingScreen(HeadlessPlatform& p) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      SCOPED_TRACE(::testing::Message() << "row " << r << " column " << c);
      const ExpectedCell expected = RestingCell(r, c, p.clock.TimeOfDay());
      EXPECT_EQ(p.console.AttrAt(r, c), expected.attribute);
      if (expected.character != 0) {
        EXPECT_EQ(p.console.CharAt(r, c), expected.character);
      }
    }
  }
  // The border is 1 + 26 + 17 + 26 + 1 = 71 characters, which fills columns 5 to 75.
  EXPECT_EQ(p.TextAt(5, 5, 71), std::string("\xC9") + std::string(26, '\xCD') +
                                    "Current Settings:" + std::string(26, '\xCD') + "\xBB");
  for (int r = 6; r <= 19; ++r) {
    SCOPED_TRACE(::testing::Message() << "row " << r);
    EXPECT_EQ(p.TextAt(r, 5, 71), "\xBA" + PanelRow(r) + "\xBA");
  }
  EXPECT_EQ(p.TextAt(20, 5, 71), "\xC8" + std::string(69, '\xCD') + "\xBC");
  EXPECT_FALSE(p.console.CursorVisible());
}

TEST(MainScreenTest, RestingScreenCellByCell) {
  HeadlessPlatform p;
  AppState state;
  // Queued ahead of any key, so it sees the screen as start-up leaves it.
  p.keyboard.Then([&] { ExpectRestingScreen(p); });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
}

TEST(MainScreenTest, ClockFollowsTheTimeOfDayOnEveryPoll) {
  HeadlessPlatform p;
  AppState state;
  p.clock.Set("09:05:07");
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(1, 72, 9), "09:05:07 ");
    // Changed only after the first check, so the next one passes only if the clock is drawn again.
    p.clock.Set("23:59:59");
  });
  p.keyboard.Press('x').Then([&] { EXPECT_EQ(p.TextAt(1, 72, 9), "23:59:59 "); });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
}

TEST(MainScreenTest, KeysThatOpenNoMenuOnlyRedrawThePanel) {
  HeadlessPlatform p;
  AppState state;
  ScriptedKeyboard& keys = p.keyboard;
  keys.Then([&] {
    // Scribble on the panel so the redraw after each key shows.
    p.console.SetColors(2, 4);
    p.console.WriteAt(9, 15, "XXXXXXXXX");
  });
  const Key others[] = {Key::Char('f'),
                        Key::Char('p'),
                        Key::Char(13),
                        Key::Char(27),
                        Key::Char('x'),
                        Key::Extended(scan::kF1),
                        Key::Extended(scan::kUp),
                        Key::Extended(scan::kDown),
                        Key::Extended(scan::kLeft),
                        Key::Extended(scan::kRight),
                        Key::Extended(AltScanCode('q')),
                        Key::Char(0xFF)};
  for (const Key key : others) {
    keys.Press(key).Then([&p] {
      ExpectRestingScreen(p);
      // Scribbles again so that the next key has to repair the panel itself and cannot pass on an
      // earlier redraw.
      p.console.SetColors(2, 4);
      p.console.WriteAt(9, 15, "XXXXXXXXX");
    });
  }
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
}

TEST(MainScreenTest, CapitalLettersAndAltKeysOpenTheirMenus) {
  struct {
    Key key;
    // The column is that of the blank before the title: 2 for File, whose hot letter is at 3 and
    // next letter at 4.
    int titleColumn;  // of the menu that opens
    int otherColumn;  // of the menu that stays closed
  } const cases[] = {{Key::Char('F'), 2, 8},
                     {Key::Char('P'), 8, 2},
                     {Key::Extended(scan::kAltF), 2, 8},
                     {Key::Extended(scan::kAltP), 8, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "title at column " << c.titleColumn);
    // A fresh tool for each case, since the menu is still open when the script ends.
    HeadlessPlatform p;
    AppState state;
    p.keyboard.Press(c.key).Then([&] {
      EXPECT_EQ(p.console.AttrAt(1, c.titleColumn + 1), palette::kSelectedHot.Attribute());
      EXPECT_EQ(p.console.AttrAt(1, c.titleColumn + 2), palette::kSelectedItem.Attribute());
      EXPECT_EQ(p.console.AttrAt(1, c.otherColumn + 1), palette::kHotLetter.Attribute());
    });
    EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
    EXPECT_TRUE(p.keyboard.Finished());
  }
}

TEST(MainScreenTest, AltXEndsWithStatusZeroOnABlankScreen) {
  HeadlessPlatform p;
  AppState state;
  p.keyboard.PressAlt('x');
  try {
    RunTool(state, p.platform);
    // Reached only if RunTool returns normally; FAIL also leaves the test, so the screen is then
    // not examined.
    FAIL() << "RunTool returned";
  } catch (const ProcessExited& exited) {
    EXPECT_EQ(exited.status, 0);
  }
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(p.console.CharAt(r, c), ' ');
      EXPECT_EQ(p.console.AttrAt(r, c), palette::kText.Attribute());
    }
  }
}

TEST(MainScreenTest, FilledSlotsAndNameShowInThePanel) {
  HeadlessPlatform p;
  AppState state;
  // Episode e, mission m shows at row 8 + m, column 15 + 20 * (e - 1): slot (2, 5) is at row 13,
  // column 35.
  state.levelSlots.At(1, 1).fileName = "DOOM.WAD    ";
  state.levelSlots.At(2, 5).fileName = "freedoom";
  state.levelSlots.At(3, 9).fileName = "A.WAD";
  state.outputWadName = "mylevels.WAD";
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(9, 15, 12), "DOOM.WAD    ");
    EXPECT_EQ(p.TextAt(13, 35, 8), "freedoom");
    EXPECT_EQ(p.TextAt(17, 55, 5), "A.WAD");
    // Slot (2, 9) is left empty next to the filled (3, 9), to show that a name stays in its own
    // column.
    EXPECT_EQ(p.TextAt(17, 35, 9), "   <none>");
    EXPECT_EQ(p.TextAt(6, 20, 24), "Current WAD:mylevels.WAD");
  });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
}

}  // namespace
}  // namespace cairnmill

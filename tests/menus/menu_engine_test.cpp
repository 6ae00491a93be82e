// The menu engine on its own: the command it returns and the menu it leaves open last.
// The whole screens of each key are checked through the main screen in tests/app.
#include "menus/menu_engine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "support/headless.h"

namespace cairnmill {
namespace {

const Key kEsc = Key::Char(ascii::kEscape), kEnter = Key::Char(ascii::kEnter);
const Key kLeft = Key::Extended(scan::kLeft), kRight = Key::Extended(scan::kRight);
const Key kDown = Key::Extended(scan::kDown);

TEST(ChooseFromMenusTest, ReturnsTheCommandAndTheLastMenuOpened) {
  // Enter takes the current item: the first one at once, or the third, kExit, after two Downs. A
  // letter chooses without Enter, in lower case (s) or upper case (A). Leaving by Esc gives no
  // command.
  struct {
    int16_t start;
    std::vector<Key> keys;
    std::optional<MenuCommand> command;
    int16_t last;
  } const cases[] = {
      {1, {kEsc}, std::nullopt, 1},
      {2, {kEsc}, std::nullopt, 2},
      {1, {kRight, kEsc}, std::nullopt, 2},
      {2, {kLeft, kRight, kEsc}, std::nullopt, 2},
      {1, {kEnter}, MenuCommand::kSetPwad, 1},
      {1, {kDown, kDown, kEnter}, MenuCommand::kExit, 1},
      {1, {Key::Char('s')}, MenuCommand::kSavePwad, 1},
      {1, {kRight, kDown, kEnter}, MenuCommand::kFuture, 2},
      {2, {Key::Char('A')}, MenuCommand::kAddPwad, 2},
      {2, {Key::Extended(scan::kF1), kEnter}, std::nullopt, 2},
  };
  for (const auto& c : cases) {
    // A new platform and buffer for each case keep keys and screen contents from carrying over to
    // the next.
    HeadlessPlatform p;
    ScreenSaveBuffer screenSave;
    for (const Key key : c.keys) p.keyboard.Press(key);
    // The number goes in as the menu to open first and comes out as the last one opened: from 2,
    // Left and then Right lead to 1 and back, so it ends as 2.
    int16_t menuNumber = c.start;
    const MenuTables tables{screenSave, [&p] { return WaitKey(p.keyboard); }};
    EXPECT_EQ(ChooseFromMenus(tables, p.platform, menuNumber), c.command);
    EXPECT_EQ(menuNumber, c.last);
    // A key left unread would mean that the engine returned too early.
    EXPECT_TRUE(p.keyboard.Finished());
  }
}

TEST(ChooseFromMenusTest, TakesTheMenuDownAndLeavesTheHelpLineToTheCaller) {
  HeadlessPlatform p;
  ScreenSaveBuffer screenSave;
  p.console.SetColors(2, 5);
  p.console.Clear();
  const Console before = p.console;
  p.keyboard.Press(kEsc);
  int16_t menuNumber = 2;
  ChooseFromMenus({screenSave, [&p] { return WaitKey(p.keyboard); }}, p.platform, menuNumber);
  EXPECT_NE(p.TextAt(25, 1, 10), before.TextAt(25, 1, 10));  // the help line still shows
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(p.TextAt(r, 1, 80), before.TextAt(r, 1, 80)) << r;
  // This must be the buffer that ChooseFromMenus was given, because the earlier text of row 25
  // comes back out of it.
  RestoreHelpLine(p.console, screenSave);
  EXPECT_EQ(p.TextAt(25, 1, 80), before.TextAt(25, 1, 80));
}

}  // namespace
}  // namespace cairnmill

// A menu laid out from its items' marked texts: what the engine draws for a menu the
// tool does not have, with items of unequal width. The tool's own two menus are checked
// cell for cell through the main screen in tests/app.
#include "menus/pull_down_menu.h"

#include <gtest/gtest.h>

#include <string>

namespace cairnmill {
namespace {

constexpr MenuItem kItems[] = {
    {" ~O~pen ", " Opens.", MenuCommand::kSetPwad, 7},
    {" Save ~a~ll at once ", " Saves.", MenuCommand::kSavePwad, 9},
    {" Qui~t~ ", " Quits.", MenuCommand::kExit, 8},
};
constexpr PullDownMenu kMenu{3, 20, " ~T~ools ", kItems};

TEST(PullDownMenuTest, LaysAMenuOutFromItsMarkedTexts) {
  EXPECT_EQ(kMenu.Title().Shown(), " Tools ");
  EXPECT_EQ(kMenu.BoxColumn(), 19);
  EXPECT_EQ(kMenu.BarColumn(), 21);
  EXPECT_EQ(kMenu.BarWidth(), 18);

  struct {
    int number;
    std::string bar;
    int row, hotColumn;
    char letter;
    uint8_t key;
  } const cases[] = {
      {1, " Open             ", 3, 22, 'O', 'O'},
      {2, " Save all at once ", 4, 27, 'a', 'A'},
      {3, " Quit             ", 5, 25, 't', 'T'},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bar);
    EXPECT_EQ(kMenu.Bar(c.number), c.bar);
    EXPECT_EQ(kMenu.ItemRow(c.number), c.row);
    EXPECT_EQ(kMenu.HotColumn(c.number), c.hotColumn);
    EXPECT_EQ(kMenu.Item(c.number).text.HotLetter(), c.letter);
    EXPECT_EQ(kMenu.Item(c.number).text.HotKey(), c.key);
    // The hot letter stands where the bar shows it.
    EXPECT_EQ(c.bar[size_t(c.hotColumn - kMenu.BarColumn())], c.letter);
  }

  // Every box line is as wide as the box, the short items padded inside the frame.
  ASSERT_EQ(kMenu.BoxLineCount(), 5);
  for (int i = 0; i < kMenu.BoxLineCount(); ++i)
    EXPECT_EQ(kMenu.BoxLine(i).size(), size_t(kMenu.BoxWidth())) << i;
  EXPECT_EQ(kMenu.BoxLine(3), " \xB3 Quit             \xB3 ");

  // The rectangle holds the title, the box (rows 2-6) and the shadow under and beside it.
  const ScreenRect covered = kMenu.Covered();
  EXPECT_EQ(covered.left, 19);
  EXPECT_EQ(covered.top, 1);
  EXPECT_EQ(covered.right, kMenu.ShadowRight());
  EXPECT_EQ(covered.right, 19 + kMenu.BoxWidth() + 1);
  EXPECT_EQ(covered.bottom, 7);
  EXPECT_EQ(kMenu.ShadowRow(), 7);
}

TEST(PullDownMenuTest, TheBarShowsEveryTitleAndOpensMenusByNumber) {
  EXPECT_EQ(MenuBarText(), "  File  Pwad" + std::string(68, ' '));
  ASSERT_EQ(MenuBarMenus().size(), 2u);
  for (const PullDownMenu& menu : MenuBarMenus())
    EXPECT_EQ(&MenuByNumber(menu.Number()), &menu) << menu.Number();
  // Help topics follow the items across the bar: 1-3 for File's, 4 and 5 for Pwad's.
  int16_t topic = 1;
  for (const PullDownMenu& menu : MenuBarMenus())
    for (const MenuItem& item : menu.Items()) EXPECT_EQ(item.helpTopic, topic++);
}

}  // namespace
}  // namespace cairnmill

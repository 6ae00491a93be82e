#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menus/future_page.h"
#include "menus/help_pages.h"
#include "support/headless.h"

namespace cairnmill {
namespace {

const std::vector<std::vector<std::string>> kTopics = {
    {},
    {" File| Set pWad", "   Use this to set the name of the", "output pWad to compile the data to.",
     "If you don't add an extention, .WAD", "will be added for you. Press ENTER", "to cancel."},
    {" File| Save pWad", "   This compiles the current data to",
     "the output pWad specified by Set pWad.", "If you haven't set the output pWad,",
     "you will here a beep reminding you", "to do so."},
    {" File| Exit", "   Gee, I wonder. It couldn't possibly", "exit, could it?"},
    {" Pwad| Add a pWad", "   This sets a pWad or iWad to have",
     "one of it's levels compiled. First", "you are prompted for a Wad file to",
     "load. Don't change directories!", "Sorry, but this will screw things",
     "up. If you do my mistake, don't", "panic. All you have to do is put",
     "another wad in it's place. Next", "you are asked for first the ExMy",
     "(epis.,miss.) of your wad and the", "wad you will add to it. That's",
     "right. You don't have to use E1M1!"},
    {" Pwad| Future", "   Tells you what to expect in the", "future. Try it and see for yourself."},
};

// The window's interior, rows 6-19 and columns 21-59: each topic line from column 22 in
// 0 on 3, the key prompt on row 19 and every other cell blank in 15 on 3.
void ExpectHelpPage(const HeadlessPlatform& p, const std::vector<std::string>& lines) {
  std::string top = "\xC9" + std::string(39, '\xCD') + "\xBB";
  top.replace(18, 4, "Help");
  EXPECT_EQ(p.TextAt(5, 20, 41), top);
  for (int r = 6; r <= 19; ++r) {
    std::string text(39, ' ');
    size_t textLength = 0;
    if (r == 19) {
      text.replace(1, 31, "      Press Any Key to continue");
    } else if (r - 6 < int(lines.size())) {
      textLength = lines[r - 6].size();
      text.replace(1, textLength, lines[r - 6]);
    }
    EXPECT_EQ(p.TextAt(r, 21, 39), text) << "row " << r;
    for (int c = 21; c <= 59; ++c) {
      const bool topicText = c >= 22 && c < 22 + int(textLength);
      EXPECT_EQ(p.console.AttrAt(r, c), topicText ? 0x30 : 0x3F) << r << "," << c;
    }
  }
  EXPECT_EQ(p.console.AttrAt(20, 61), 0x08);  // shadow
}

TEST(ShowHelpPageTest, EveryTopicAndOneOutsideTheRange) {
  for (int16_t topic = 0; topic <= 6; ++topic) {
    SCOPED_TRACE(testing::Message() << "topic " << topic);
    HeadlessPlatform p;
    bool shown = false;
    p.keyboard.Then([&] {
      ExpectHelpPage(p, topic >= 1 && topic <= 5 ? kTopics[topic] : std::vector<std::string>{});
      shown = true;
    });
    p.keyboard.Press('q');
    ShowHelpPage(p.platform, topic);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(p.keyboard.Finished());
  }
}

TEST(ShowHelpPageTest, TheLongestLinesEndInsideTheFrame) {
  HeadlessPlatform p;
  p.keyboard.Press('q');
  ShowHelpPage(p.platform, 2);
  EXPECT_EQ(p.console.CharAt(8, 59), '.');
  EXPECT_EQ(p.console.CharAt(8, 60), 0xBA);
}

// Any key ends a page, and an extended key is taken whole, so nothing of it is left for
// the main loop.
const Key kEndingKeys[] = {Key::Char(ascii::kEscape), Key::Char(ascii::kEnter), Key::Char(' '),
                           Key::Extended(scan::kF1), Key::Extended(scan::kAltX)};

TEST(ShowHelpPageTest, AnyKeyEndsThePageAndIsTakenWhole) {
  for (const Key key : kEndingKeys) {
    HeadlessPlatform p;
    p.keyboard.Press(key);
    ShowHelpPage(p.platform, 4);
    EXPECT_TRUE(p.keyboard.Finished());
  }
}

struct FutureRow {
  int row;
  std::string text;
};

const FutureRow kFutureRows[] = {
    {6, ""},
    {7, "   I hope to add a sound editor and be able to "},
    {8, "put those sounds into the wad files. I'm trying"},
    {9, "to put in a sidedef editor and doom pict editor"},
    {10, "With a .BMP/.GIF to doom pict converter. This"},
    {11, "would make the `pre-fab' doom levels possible."},
    {12, "I hope that will make you, with some work, be"},
    {13, "able to have chairs, tables, etc., that you"},
    {14, "can actually see under. I'm still working on"},
    {15, "the new editor. I have a thing and vertex"},
    {16, "editor, but it's too slow."},
    {17, ""},
    {18, ""},
    {19, "            Press any key to continue "},
};

TEST(ShowFuturePageTest, TheTextCellByCell) {
  HeadlessPlatform p;
  bool shown = false;
  p.keyboard.Then([&] {
    std::string top = "\xC9" + std::string(50, '\xCD') + "\xBB";
    top.replace(15, 21, "What the future holds");
    EXPECT_EQ(p.TextAt(5, 5, 52), top);
    for (const FutureRow& row : kFutureRows) {
      std::string text = row.text;
      text.resize(50, ' ');
      EXPECT_EQ(p.TextAt(row.row, 6, 50), text) << "row " << row.row;
      for (int c = 6; c <= 55; ++c) EXPECT_EQ(p.console.AttrAt(row.row, c), 0x1F);
    }
    EXPECT_EQ(p.console.CharAt(8, 53), ' ');  // the longest lines end in column 52
    EXPECT_EQ(p.console.AttrAt(21, 58), 0x08);
    shown = true;
  });
  p.keyboard.Press('q');
  ShowFuturePage(p.platform);
  EXPECT_TRUE(shown);
}

TEST(ShowFuturePageTest, AnyKeyEndsThePageAndIsTakenWhole) {
  for (const Key key : kEndingKeys) {
    HeadlessPlatform p;
    p.keyboard.Press(key);
    ShowFuturePage(p.platform);
    EXPECT_TRUE(p.keyboard.Finished());
  }
}

}  // namespace
}  // namespace cairnmill

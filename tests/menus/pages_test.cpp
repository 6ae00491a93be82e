#include <gtest/gtest.h>

#include <string>

#include "menus/future_page.h"
#include "menus/help_pages.h"
#include "screen/palette.h"
#include "support/headless.h"
#include "support/screen_picture.h"

namespace cairnmill {
namespace {

// The exact text of every page is in its picture under tests/menus/pictures; the checks
// here are what a picture cannot tell: the frame, the colours and each topic's heading.
const char* const kHeadings[] = {
    "", " File| Set pWad", " File| Save pWad", " File| Exit", " Pwad| Add a pWad", " Pwad| Future"};

// The last column of a row's text from column 22, or 21 when the row holds none.
int TextEnd(const HeadlessPlatform& p, int row) {
  const std::string text = p.TextAt(row, 22, 38);
  const size_t last = text.find_last_not_of(' ');
  return last == std::string::npos ? 21 : 22 + static_cast<int>(last);
}

// The frame with its title, the heading, the topic text in 0 on 3 and every other cell of
// the interior (rows 6-19, columns 21-59) in 15 on 3, and the shadow.
void ExpectHelpPage(const HeadlessPlatform& p, int16_t topic) {
  std::string top = "\xC9" + std::string(39, '\xCD') + "\xBB";
  top.replace(18, 4, "Help");
  EXPECT_EQ(p.TextAt(5, 20, 41), top);
  EXPECT_EQ(p.TextAt(20, 20, 41), "\xC8" + std::string(39, '\xCD') + "\xBC");
  const std::string heading = topic >= 1 && topic <= 5 ? kHeadings[topic] : "";
  EXPECT_EQ(p.TextAt(6, 21, 1 + static_cast<int>(heading.size())), " " + heading);
  for (int r = 6; r <= 19; ++r) {
    const int end = r == 19 ? 21 : TextEnd(p, r);
    for (int c = 21; c <= 59; ++c) {
      const ColourPair expected = c >= 22 && c <= end ? palette::kHelpText : palette::kHelp;
      EXPECT_EQ(p.console.AttrAt(r, c), expected.Attribute()) << r << "," << c;
    }
  }
  EXPECT_EQ(p.console.AttrAt(20, 61), palette::kShadow.Attribute());
}

TEST(ShowHelpPageTest, EveryTopicAndOneOutsideTheRange) {
  for (int16_t topic = 0; topic <= 6; ++topic) {
    SCOPED_TRACE(::testing::Message() << "topic " << topic);
    HeadlessPlatform p;
    const std::string picture =
        "menus/pictures/help_" + std::to_string(topic >= 1 && topic <= 5 ? topic : 0) + ".txt";
    p.keyboard.Then([&] {
      ExpectHelpPage(p, topic);
      EXPECT_TRUE(testing::MatchesPicture(p.console, picture));
    });
    p.keyboard.Press('q');
    ShowHelpPage(p.platform, topic);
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

TEST(ShowFuturePageTest, FrameColoursAndTheEndOfTheLongestLine) {
  HeadlessPlatform p;
  p.keyboard.Then([&] {
    std::string top = "\xC9" + std::string(50, '\xCD') + "\xBB";
    top.replace(15, 21, "What the future holds");
    EXPECT_EQ(p.TextAt(5, 5, 52), top);
    for (int r = 6; r <= 19; ++r) {
      for (int c = 6; c <= 55; ++c)
        EXPECT_EQ(p.console.AttrAt(r, c), palette::kSettings.Attribute()) << r << "," << c;
    }
    // The longest lines end in column 52, inside the frame's column 56.
    EXPECT_NE(p.console.CharAt(8, 52), ' ');
    EXPECT_EQ(p.console.CharAt(8, 53), ' ');
    EXPECT_EQ(p.console.AttrAt(21, 58), palette::kShadow.Attribute());
    EXPECT_TRUE(testing::MatchesPicture(p.console, "menus/pictures/future.txt"));
  });
  p.keyboard.Press('q');
  ShowFuturePage(p.platform);
  EXPECT_TRUE(p.keyboard.Finished());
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

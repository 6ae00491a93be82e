// The page that shows what a build said: its window, its lines cut at blanks, and a page
// at a time when they do not fit.
#include "prompts/words_page.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/palette.h"
#include "support/headless.h"
#include "support/table_cases.h"

namespace cairnmill {
namespace {

constexpr uint8_t kWindow = palette::kSettings.Attribute();

// The width is 10 here. "aaaa bbbb cccc" has 14 characters, so it breaks at the blank after column
// 9; that blank is dropped and the rest starts with two spaces. A run without blanks is cut after
// its tenth character.
TEST(WordsPageTest, LinesAreCutAtBlanksAndIndented) {
  const struct {
    const char* what;
    std::vector<std::string> words;
    std::vector<std::string> lines;
  } cases[] = {
      {"short lines stay", {"one", "two"}, {"one", "two"}},
      {"a long line at its last blank", {"aaaa bbbb cccc"}, {"aaaa bbbb", "  cccc"}},
      {"exactly the width", {"aaaa bbbbbb"}, {"aaaa", "  bbbbbb"}},
      {"a word longer than the width is cut hard", {"abcdefghijklmn"}, {"abcdefghij", "  klmn"}},
  };
  testing::ForEachCase(cases, [](const auto& c) { EXPECT_EQ(WrapWords(c.words, 10), c.lines); });
}

// A said thing of `lines` lines on the page: words that each fill one.
std::string SaidOfLines(size_t lines) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) text += (i > 0 ? " " : "") + std::string(60, 'a' + i % 26);
  return text;
}

// Each said thing whole on one page: a page ends early rather than split one, and only a
// thing longer than a page goes on over the next.
TEST(WordsPageTest, NothingSaidIsSplitAcrossPagesButWhatNoPageHolds) {
  const struct {
    const char* what;
    std::vector<size_t> said;   // the lines of each said thing
    std::vector<size_t> pages;  // the lines of each page
  } cases[] = {
      {"eleven lines fill one page", {5, 6}, {11}},
      {"a thing that does not fit starts the next page", {10, 2}, {10, 2}},
      {"of 27 things of two lines, five a page",
       std::vector<size_t>(27, 2),
       {10, 10, 10, 10, 10, 4}},
      {"a thing longer than a page fills pages of its own", {1, 13, 1}, {1, 11, 3}},
  };
  testing::ForEachCase(cases, [](const auto& c) {
    std::vector<std::string> words;
    for (const size_t lines : c.said) words.push_back(SaidOfLines(lines));
    ASSERT_EQ(WrapWords({words.front()}, 67).size(), c.said.front());
    std::vector<size_t> pages;
    std::vector<std::string> shown;
    for (const std::vector<std::string>& page : PageWords(words)) {
      pages.push_back(page.size());
      shown.insert(shown.end(), page.begin(), page.end());
    }
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(shown, WrapWords(words, 67));  // every line, in order
  });
}

TEST(WordsPageTest, NothingToSayShowsNothing) {
  HeadlessPlatform p;
  const Console before = p.console;
  ShowWordsPage(p.platform, {});
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      EXPECT_EQ(p.console.CharAt(r, c), before.CharAt(r, c));
      EXPECT_EQ(p.console.AttrAt(r, c), before.AttrAt(r, c));
    }
  }
  // No key was scripted, so an empty list has to return without waiting for one.
  EXPECT_TRUE(p.keyboard.Finished());
}

TEST(WordsPageTest, AFramedPageInWhiteOnBlueAPageAtATime) {
  HeadlessPlatform p;
  std::vector<std::string> words;
  for (int i = 1; i <= 13; ++i) words.push_back("warning number " + std::to_string(i));
  // The checks are queued before ShowWordsPage is called, because that call returns only after the
  // last page; they look at the screen while a page is up.
  p.keyboard.Then([&] {
    // The title has 25 characters and lands at offset 23 of columns 5 to 75, which is column 28.
    EXPECT_EQ(p.TextAt(5, 5, 71).find("What the build said (1/2)"), 23u) << p.TextAt(5, 5, 71);
    EXPECT_EQ(p.console.CharAt(5, 5), 0xC9);
    EXPECT_EQ(p.console.CharAt(20, 75), 0xBC);
    EXPECT_EQ(p.TextAt(7, 6, 20), " warning number 1   ");
    // Rows 7 to 17 hold eleven lines, so 13 warnings make a page of eleven and a page of two.
    EXPECT_EQ(p.TextAt(17, 7, 17), "warning number 11");
    EXPECT_EQ(p.TextAt(18, 7, 17), std::string(17, ' '));
    EXPECT_EQ(p.TextAt(19, 28, 25), "Press any key to continue");
    for (int r = 6; r <= 19; ++r) {
      for (int c = 6; c <= 74; ++c) EXPECT_EQ(p.console.AttrAt(r, c), kWindow) << r << "," << c;
    }
    EXPECT_EQ(p.console.AttrAt(21, 77), palette::kShadow.Attribute());
    EXPECT_FALSE(p.console.CursorVisible());
  });
  // Escape turns the page like other keys; it does not skip the rest.
  p.keyboard.Press(ascii::kEscape).Then([&] {
    EXPECT_EQ(p.TextAt(5, 5, 71).find("What the build said (2/2)"), 23u);
    EXPECT_EQ(p.TextAt(7, 7, 17), "warning number 12");
    EXPECT_EQ(p.TextAt(8, 7, 17), "warning number 13");
    // This row held "warning number 3" on the first page, so the second must blank what it does
    // not fill.
    EXPECT_EQ(p.TextAt(9, 7, 17), std::string(17, ' '));
  });
  p.keyboard.PressExtended(scan::kF1);
  ShowWordsPage(p.platform, words);
  EXPECT_TRUE(p.keyboard.Finished());
}

}  // namespace
}  // namespace cairnmill

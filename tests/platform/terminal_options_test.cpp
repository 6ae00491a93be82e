/*
 * Checks the helpers that adapt the tool to its terminal: reading the Esc delay from a setting's
 * text, choosing from a codeset name how high bytes are taken, and wording and wrapping the notice
 * for a window that is too small.
 */
#include "platform/terminal/terminal_options.h"

#include <gtest/gtest.h>

namespace cairnmill {
namespace {

TEST(TerminalOptionsTest, EscDelayKeepsAValidUserSetting) {
  using std::chrono::milliseconds;
  EXPECT_EQ(EscDelay(nullptr), milliseconds(25));
  EXPECT_EQ(EscDelay("100"), milliseconds(100));
  EXPECT_EQ(EscDelay("0"), milliseconds(0));
  // A bad setting is rejected whole: "10x" does not count as 10, and 99999999999, too big for 32
  // bits, must not wrap to some other delay.
  for (const char* bad : {"", "abc", "-5", "10x", "99999999999"}) {
    EXPECT_EQ(EscDelay(bad), milliseconds(25)) << bad;
  }
}

TEST(TerminalOptionsTest, HighBytesFollowTheLocale) {
  EXPECT_EQ(HighBytesOfCodeset("UTF-8"), HighBytes::kUtf8);
  EXPECT_EQ(HighBytesOfCodeset("utf8"), HighBytes::kUtf8);
  EXPECT_EQ(HighBytesOfCodeset("ANSI_X3.4-1968"), HighBytes::kMeta);
  EXPECT_EQ(HighBytesOfCodeset("ISO-8859-1"), HighBytes::kLocaleCharacters);
  EXPECT_TRUE(CodesetIsUtf8("UTF-8"));
  EXPECT_FALSE(CodesetIsUtf8("ANSI_X3.4-1968"));
}

TEST(TerminalOptionsTest, TooSmallNoticeSaysWhatToDoAndHowToLeave) {
  const std::string notice = TooSmallNotice(80, 24);
  for (const char* part :
       {"80 x 25", "80 x 24", "Enlarge the window to 80 x 25", "Alt+X or Ctrl+C quits."}) {
    EXPECT_NE(notice.find(part), std::string::npos) << part;
  }
  // On the common 80 x 24 it fits in two lines, cut only between words.
  const std::vector<std::string> lines = TooSmallNoticeLines(80, 24);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("the terminal is 80 x 24."), std::string::npos) << lines[0];
  // Rejoining with one space must restore the notice, so a break replaces exactly one space and
  // loses no text.
  EXPECT_EQ(lines[0] + " " + lines[1], notice);
}

TEST(TerminalOptionsTest, TooSmallNoticeWrapsToNarrowAndShortTerminals) {
  const std::vector<std::string> lines = TooSmallNoticeLines(30, 20);
  ASSERT_GT(lines.size(), 2u);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 30u) << line;
  std::string joined;
  for (const std::string& line : lines) joined += (joined.empty() ? "" : " ") + line;
  EXPECT_EQ(joined, TooSmallNotice(30, 20));
  // At this width the notice took more than two lines above, so here the row count sets the limit.
  EXPECT_EQ(TooSmallNoticeLines(30, 2).size(), 2u);
  EXPECT_EQ(TooSmallNoticeLines(30, 1).size(), 1u);
}

}  // namespace
}  // namespace cairnmill

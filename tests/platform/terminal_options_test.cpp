#include "platform/terminal/terminal_options.h"

#include <gtest/gtest.h>

#include "platform/terminal/colour_map.h"

namespace cairnmill {
namespace {

TEST(ColourMapTest, PcColoursTakeTheAnsiColourOfTheSameName) {
  //                        black blue green cyan red magenta brown grey, then bright
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), expected[pc]) << "colour " << pc;
}

TEST(ColourMapTest, AttributesOnTerminalsOfSixteenAndOfEightColours) {
  const struct {
    uint8_t attribute;
    int colours;
    TerminalColours expected;
  } cases[] = {
      {0x1F, 256, {15, 4, false}},  // the settings window, 15 on 1
      {0x1F, 16, {15, 4, false}},  {0x1F, 8, {7, 4, true}},
      {0x71, 256, {4, 7, false}},                               // the desktop, 1 on 7
      {0x74, 8, {1, 7, false}},                                 // hot letters, 4 on 7
      {0x08, 256, {8, 0, false}},                               // shadows, 8 on 0
      {0x08, 8, {0, 0, true}},     {0x36, 256, {3, 6, false}},  // brown on cyan
      {0xC0, 16, {0, 9, false}},                                // a bright background
      {0xC0, 8, {0, 1, false}},                                 // shows as its base colour
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attribute) << std::dec << " with "
                                    << c.colours << " colours");
    const TerminalColours got = MapAttribute(c.attribute, c.colours);
    EXPECT_EQ(got.foreground, c.expected.foreground);
    EXPECT_EQ(got.background, c.expected.background);
    EXPECT_EQ(got.bold, c.expected.bold);
  }
  EXPECT_EQ(DistinctColourPairs(256), 256);
  EXPECT_EQ(DistinctColourPairs(8), 64);
}

TEST(ColourMapTest, PairZeroServesOnlyWhenPairsAreShort) {
  EXPECT_FALSE(NeedsPairZero(256, 65536));  // tmux-256color, xterm-256color
  EXPECT_FALSE(NeedsPairZero(8, 65));
  EXPECT_TRUE(NeedsPairZero(8, 64));    // xterm, screen, linux
  EXPECT_TRUE(NeedsPairZero(16, 256));  // xterm-16color
}

TEST(TerminalOptionsTest, EscDelayKeepsAValidUserSetting) {
  using std::chrono::milliseconds;
  EXPECT_EQ(EscDelay(nullptr), milliseconds(25));
  EXPECT_EQ(EscDelay("100"), milliseconds(100));
  EXPECT_EQ(EscDelay("0"), milliseconds(0));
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

TEST(TerminalOptionsTest, TooSmallNoticeNamesBothSizesOnOneShortLine) {
  const std::string notice = TooSmallNotice(70, 20);
  EXPECT_NE(notice.find("80 x 25"), std::string::npos);
  EXPECT_NE(notice.find("70 x 20"), std::string::npos);
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  EXPECT_LE(notice.size(), 60u);
  EXPECT_EQ(TooSmallNoticeLines(70, 20), std::vector<std::string>{notice});
}

TEST(TerminalOptionsTest, TooSmallNoticeSplitsWhereOneLineWouldCutTheSizeOff) {
  const std::vector<std::string> lines = TooSmallNoticeLines(40, 20);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("80 x 25"), std::string::npos);
  EXPECT_NE(lines[1].find("40 x 20"), std::string::npos);
  for (const std::string& line : lines) EXPECT_LE(line.size(), 40u) << line;
  // A single row keeps the one line.
  EXPECT_EQ(TooSmallNoticeLines(40, 1).size(), 1u);
}

}  // namespace
}  // namespace cairnmill

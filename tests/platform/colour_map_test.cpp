#include "platform/terminal/colour_map.h"

#include <gtest/gtest.h>

namespace cairnmill {
namespace {

TEST(ColourMapTest, TerminalsFallIntoClassesByColoursAndTheRgbFlag) {
  EXPECT_EQ(ColourClassOf(0, false), ColourClass::kMono);   // vt220, xterm-mono
  EXPECT_EQ(ColourClassOf(8, false), ColourClass::kEight);  // xterm, linux
  EXPECT_EQ(ColourClassOf(16, false), ColourClass::kSixteen);
  EXPECT_EQ(ColourClassOf(256, false), ColourClass::k256);           // xterm-256color
  EXPECT_EQ(ColourClassOf(256, true), ColourClass::kDirect);         // RGB flag
  EXPECT_EQ(ColourClassOf(0x1000000, false), ColourClass::kDirect);  // xterm-direct
}

TEST(ColourMapTest, PcColoursTakeTheAnsiColourOfTheSameName) {
  //                        black blue green cyan red magenta brown grey, then bright
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), expected[pc]) << "colour " << pc;
}

// The 256-colour palette entries nearest to the VGA colours (#aaaaaa light grey is 248,
// #a8a8a8; #555555 dark grey is 240, #585858), and the VGA colours as RGB.
TEST(ColourMapTest, EachPcColourInEveryColourClass) {
  const int palette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  const int direct[16] = {0,        0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                          0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                          0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (int pc = 0; pc < 16; ++pc) {
    SCOPED_TRACE(testing::Message() << "colour " << pc);
    const auto onBlack = static_cast<uint8_t>(pc);
    EXPECT_EQ(MapAttribute(onBlack, ColourClass::k256).foreground, palette[pc]);
    EXPECT_EQ(MapAttribute(static_cast<uint8_t>(pc << 4), ColourClass::k256).background,
              palette[pc]);
    EXPECT_EQ(MapAttribute(onBlack, ColourClass::kDirect).foreground, direct[pc]);
    EXPECT_EQ(MapAttribute(onBlack, ColourClass::kSixteen).foreground, AnsiColour(pc));
    EXPECT_EQ(MapAttribute(onBlack, ColourClass::kEight),
              (TerminalColours{AnsiColour(pc & 7), 0, pc >= 8}));
  }
}

TEST(ColourMapTest, AttributesOnTerminalsOfSixteenAndOfEightColours) {
  const struct {
    uint8_t attribute;
    ColourClass colourClass;
    TerminalColours expected;
  } cases[] = {
      {0x1F, ColourClass::kSixteen, {15, 4, false}},  // the settings window, 15 on 1
      {0x1F, ColourClass::kEight, {7, 4, true}},
      {0x74, ColourClass::kEight, {1, 7, false}},    // hot letters, 4 on 7
      {0x08, ColourClass::kEight, {0, 0, true}},     // shadows, 8 on 0
      {0xC0, ColourClass::kSixteen, {0, 9, false}},  // a bright background
      {0xC0, ColourClass::kEight, {0, 1, false}},    // shows as its base colour
      {0x7F, ColourClass::k256, {231, 248, false}},  // the Load file frame, 15 on 7
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.attribute));
    EXPECT_EQ(MapAttribute(c.attribute, c.colourClass), c.expected);
  }
}

// Without colour a cell shows the look its screen gave it, whatever its colours are.
TEST(ColourMapTest, MonochromeShowsTheLookNotTheColours) {
  const struct {
    uint8_t monoLook;
    bool bold, reverse, underline;
  } cases[] = {
      {mono::kPlain, false, false, false},
      {mono::kBold, true, false, false},
      {mono::kUnderline, false, false, true},
      {mono::kReverse, false, true, false},
      {mono::kReverse | mono::kUnderline, false, true, true},
      {mono::kReverse | mono::kBold, true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.monoLook));
    const TerminalColours got = MonoLook(c.monoLook);
    EXPECT_EQ(got.bold, c.bold);
    EXPECT_EQ(got.reverse, c.reverse);
    EXPECT_EQ(got.underline, c.underline);
  }
  // The colours alone say nothing: green, red and white give no attribute of their own.
  for (const uint8_t attribute : {0x20, 0x24, 0x2F, 0x7F, 0x3F, 0x0F}) {
    EXPECT_EQ(MapAttribute(attribute, ColourClass::kMono), MonoLook(mono::kPlain));
  }
}

TEST(ColourMapTest, PairZeroServesOnlyWhenPairsAreShort) {
  EXPECT_FALSE(NeedsPairZero(ColourClass::k256, 65536));  // tmux-256color, xterm-256color
  EXPECT_FALSE(NeedsPairZero(ColourClass::kEight, 65));
  EXPECT_TRUE(NeedsPairZero(ColourClass::kEight, 64));     // xterm, screen, linux
  EXPECT_TRUE(NeedsPairZero(ColourClass::kSixteen, 256));  // xterm-16color
  EXPECT_FALSE(NeedsPairZero(ColourClass::kMono, 0));
}

}  // namespace
}  // namespace cairnmill

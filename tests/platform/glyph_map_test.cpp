/*
 * Checks how a character code is turned into something a terminal can show: a Unicode character, a
 * key of the line drawing set, or plain ASCII. The first two tests pin down the code-to-key map
 * and the reading of a style name. The last puts the choice together through GlyphTable, with two
 * stub functions standing for what the terminal can do, so the results depend on neither the font
 * nor the locale of the machine.
 */
#include "platform/terminal/glyph_map.h"

#include <gtest/gtest.h>

namespace cairnmill {
namespace {

TEST(GlyphMapTest, LinesShadesBlocksAndArrowsHaveTheirLineDrawingKeys) {
  const struct {
    uint8_t code;
    char key;
  } cases[] = {
      {0xC4, 'q'}, {0xCD, 'q'},                            // single and double horizontal lines
      {0xB3, 'x'}, {0xBA, 'x'},                            // vertical lines
      {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},  // top left, single and double
      {0xBF, 'k'}, {0xBB, 'k'}, {0xC0, 'm'}, {0xC8, 'm'}, {0xD9, 'j'}, {0xBC, 'j'}, {0xC3, 't'},
      {0xCC, 't'}, {0xB4, 'u'}, {0xB9, 'u'}, {0xC2, 'w'}, {0xCB, 'w'}, {0xC1, 'v'}, {0xCA, 'v'},
      {0xC5, 'n'}, {0xCE, 'n'}, {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},  // shades: the board
      {0xDB, '0'},                                                      // the full block
      {0xDC, 's'},  // the lower half block of the buttons' shadows: the lowest scan line
      {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','}, {0x10, '+'}, {0x11, ','},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(AcsKey(c.code), c.key) << std::hex << int(c.code);
  }
  // A code without a key must give an empty result, not a default one: 0xDF has none although
  // 0xDC, a block too, has 's'.
  for (const uint8_t code : {uint8_t{'A'}, uint8_t{' '}, uint8_t{0x82}, uint8_t{0xDF}}) {
    EXPECT_FALSE(AcsKey(code)) << std::hex << int(code);
  }
}

TEST(GlyphMapTest, TheVariableNamesAStyleOrNothing) {
  EXPECT_EQ(LineStyleOf("ascii"), LineStyle::kAscii);
  EXPECT_EQ(LineStyleOf("acs"), LineStyle::kAcs);
  EXPECT_EQ(LineStyleOf("unicode"), LineStyle::kUnicode);
  // Names match exactly, so capitals are refused; an unset variable arrives as a null pointer and
  // must be accepted too.
  for (const char* other : {"", "ACS", "utf8", "1"}) EXPECT_FALSE(LineStyleOf(other)) << other;
  EXPECT_FALSE(LineStyleOf(nullptr));
}

// A terminal whose acsc has lines but no board, and a font that draws the shade two cells
// wide.
bool FitsButShades(char32_t c) {
  return c != U'\u2591';
}
// Supported keys come back unchanged, which is why the cases below expect 'q' itself with the
// alternate flag set.
std::optional<char> LinesOnly(char key) {
  if (key == 'a') return std::nullopt;
  return key;
}
constexpr GlyphSupport kSupport{FitsButShades, LinesOnly};

// For 0xB0 in UTF-8, U+2591 fails the fit and key 'a' has no glyph, which leaves '#'. Forcing
// kUnicode skips the fit but not the locale: outside UTF-8, 0xC4 still becomes 'q'.
TEST(GlyphMapTest, UnicodeWhereItFitsThenTheLineDrawingSetThenAscii) {
  struct Case {
    const char* name;
    bool unicodeLocale;
    std::optional<LineStyle> forced;
    uint8_t code;
    Glyph expected;
  };
  const Case cases[] = {
      {"UTF-8 line", true, std::nullopt, 0xC4, {L'\u2500', false}},
      {"UTF-8 shade too wide, no board: ASCII", true, std::nullopt, 0xB0, {L'#', false}},
      {"C locale line", false, std::nullopt, 0xCD, {L'q', true}},
      {"C locale letter", false, std::nullopt, 0x82, {L'e', false}},
      {"forced ascii", true, LineStyle::kAscii, 0xC4, {L'-', false}},
      {"forced acs", true, LineStyle::kAcs, 0xC4, {L'q', true}},
      {"forced acs leaves letters", true, LineStyle::kAcs, 0x82, {L'\u00e9', false}},
      {"forced unicode draws even a wide shade",
       true,
       LineStyle::kUnicode,
       0xB0,
       {L'\u2591', false}},
      {"forced unicode outside UTF-8 cannot be", false, LineStyle::kUnicode, 0xC4, {L'q', true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Glyph glyph = GlyphTable(c.unicodeLocale, c.forced, kSupport)[c.code];
    EXPECT_EQ(glyph.character, c.expected.character);
    EXPECT_EQ(glyph.alternate, c.expected.alternate);
  }
}

}  // namespace
}  // namespace cairnmill

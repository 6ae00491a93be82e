/*
 * Checks the conversions between code page 437 and what a terminal can show: ToUnicode, its
 * inverse FromUnicode, and ToAscii for plain terminals. Known pairs fix the table at chosen
 * points, and loops over the codes check what has to hold for the whole of it.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>
#include <set>

#include "platform/console.h"

namespace cairnmill {
namespace {

TEST(Cp437Test, KnownCodesShowAsTheirUnicodeGlyphs) {
  const struct {
    uint8_t code;
    char32_t unicode;
  } points[] = {
      {0, U' '},        {1, U'\u263A'},   {2, U'\u263B'},   {3, U'\u2665'},   {15, U'\u263C'},
      {16, U'\u25BA'},  {17, U'\u25C4'},  {25, U'\u2193'},  {26, U'\u2192'},  {31, U'\u25BC'},
      {65, U'A'},       {127, U'\u2302'}, {128, U'\u00C7'}, {158, U'\u20A7'}, {176, U'\u2591'},
      {177, U'\u2592'}, {179, U'\u2502'}, {186, U'\u2551'}, {187, U'\u2557'}, {188, U'\u255D'},
      {196, U'\u2500'}, {200, U'\u255A'}, {201, U'\u2554'}, {205, U'\u2550'}, {218, U'\u250C'},
      {219, U'\u2588'}, {220, U'\u2584'}, {224, U'\u03B1'}, {225, U'\u00DF'}, {227, U'\u03C0'},
      {254, U'\u25A0'}, {255, U'\u00A0'},
  };
  for (const auto& p : points) {
    SCOPED_TRACE(int(p.code));
    EXPECT_EQ(cp437::ToUnicode(p.code), p.unicode);
  }
}

// Starts at 1 because code 0 shows as a blank, just as 32 does. The blank converts back to 32, so
// 0 is the one code that does not survive the round trip.
TEST(Cp437Test, EveryCodeHasItsOwnGlyphAndComesBackFromIt) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code) {
    const char32_t unicode = cp437::ToUnicode(static_cast<uint8_t>(code));
    EXPECT_TRUE(seen.insert(unicode).second)
        << "code " << code << " repeats U+" << std::hex << uint32_t(unicode);
    EXPECT_EQ(cp437::FromUnicode(unicode), code);
  }
  EXPECT_EQ(cp437::FromUnicode(U' '), 32);
  EXPECT_FALSE(cp437::FromUnicode(U'\u20AC'));  // the euro sign is not in the code page
}

// A glyph that a UTF-8 terminal showed two cells wide (or not at all) would shift the
// rest of its row.
TEST(Cp437Test, EveryGlyphIsOneCellWideInAUtf8Locale) {
  // wcwidth goes by the LC_CTYPE locale, and in the "C" locale it would not know most of these
  // glyphs. The locale is process-wide, so it is put back at the end.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  for (int code = 0; code < 256; ++code) {
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(cp437::ToUnicode(static_cast<uint8_t>(code)))), 1)
        << "code " << code;
  }
  std::setlocale(LC_CTYPE, "C");
}

// Printable ASCII stays as it is, and every other code still has to give one printable character,
// so a row keeps its length.
TEST(Cp437Test, AsciiLookAlikes) {
  for (int code = 32; code < 127; ++code) EXPECT_EQ(cp437::ToAscii(code), code);
  for (int code = 0; code < 256; ++code) {
    const char c = cp437::ToAscii(static_cast<uint8_t>(code));
    EXPECT_TRUE(c >= 32 && c < 127) << "code " << code;
  }
  const struct {
    char code;
    char ascii;
  } lookAlikes[] = {
      {cp437::kDoubleTopLeft, '+'},
      {cp437::kDoubleHorizontal, '='},
      {cp437::kDoubleVertical, '|'},
      {cp437::kDoubleBottomRight, '+'},
      {cp437::kTopLeft, '+'},
      {cp437::kHorizontal, '-'},
      {cp437::kVertical, '|'},
      {cp437::kLightShade, '#'},
      {cp437::kMediumShade, '#'},
      {cp437::kLowerHalfBlock, '#'},
      {cp437::kRightArrow, '>'},
      {cp437::kDownArrow, 'v'},
      {cp437::kRightTriangle, '>'},
      {cp437::kLeftTriangle, '<'},
      {'\x18', '^'},
      {'\x1B', '<'},
      {'\x00', ' '},
      {'\x82', 'e'},
      {'\x9A', 'U'},
      {'\xFF', ' '},
  };
  for (const auto& l : lookAlikes) {
    // The cast comes first because char may be signed: '\x82' would then print as -126 and not as
    // 130.
    SCOPED_TRACE(int(static_cast<uint8_t>(l.code)));
    EXPECT_EQ(cp437::ToAscii(static_cast<uint8_t>(l.code)), l.ascii);
  }
}

}  // namespace
}  // namespace cairnmill

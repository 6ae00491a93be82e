/*
 * Builds a 256-entry table that gives each code a character and a flag for the alternate character
 * set. GlyphTable takes the codes one by one and picks the Unicode character, or goes through
 * AcsOrAscii, which asks AcsKey for a key and the terminal for that key's character before
 * settling for ASCII. What the terminal can do comes in only through the two GlyphSupport
 * callbacks, and nothing is kept between calls.
 */
#include "platform/terminal/glyph_map.h"

#include <string_view>

#include "platform/cp437.h"

namespace cairnmill {
namespace {

// Box-drawing codes 0xB3-0xDA by the directions their lines go (up, down, left, right).
enum : uint8_t { kUp = 1, kDown = 2, kLeft = 4, kRight = 8 };

// Indexed by code minus 0xB3, so the entries must stay in code order without gaps. For example,
// 0xC9 is entry 22, kDown | kRight, which AcsOfDirections turns into 'l'. Single and double lines
// with the same directions share a key.
constexpr uint8_t kBoxDirections[0xDA - 0xB3 + 1] = {
    kUp | kDown,                   // B3 │
    kUp | kDown | kLeft,           // B4 ┤
    kUp | kDown | kLeft,           // B5 ╡
    kUp | kDown | kLeft,           // B6 ╢
    kDown | kLeft,                 // B7 ╖
    kDown | kLeft,                 // B8 ╕
    kUp | kDown | kLeft,           // B9 ╣
    kUp | kDown,                   // BA ║
    kDown | kLeft,                 // BB ╗
    kUp | kLeft,                   // BC ╝
    kUp | kLeft,                   // BD ╜
    kUp | kLeft,                   // BE ╛
    kDown | kLeft,                 // BF ┐
    kUp | kRight,                  // C0 └
    kUp | kLeft | kRight,          // C1 ┴
    kDown | kLeft | kRight,        // C2 ┬
    kUp | kDown | kRight,          // C3 ├
    kLeft | kRight,                // C4 ─
    kUp | kDown | kLeft | kRight,  // C5 ┼
    kUp | kDown | kRight,          // C6 ╞
    kUp | kDown | kRight,          // C7 ╟
    kUp | kRight,                  // C8 ╚
    kDown | kRight,                // C9 ╔
    kUp | kLeft | kRight,          // CA ╩
    kDown | kLeft | kRight,        // CB ╦
    kUp | kDown | kRight,          // CC ╠
    kLeft | kRight,                // CD ═
    kUp | kDown | kLeft | kRight,  // CE ╬
    kUp | kLeft | kRight,          // CF ╧
    kUp | kLeft | kRight,          // D0 ╨
    kDown | kLeft | kRight,        // D1 ╤
    kDown | kLeft | kRight,        // D2 ╥
    kUp | kRight,                  // D3 ╙
    kUp | kRight,                  // D4 ╘
    kDown | kRight,                // D5 ╒
    kDown | kRight,                // D6 ╓
    kUp | kDown | kLeft | kRight,  // D7 ╫
    kUp | kDown | kLeft | kRight,  // D8 ╪
    kUp | kLeft,                   // D9 ┘
    kDown | kRight,                // DA ┌
};

char AcsOfDirections(uint8_t directions) {
  switch (directions) {
    case kUp | kDown:
      return 'x';
    case kLeft | kRight:
      return 'q';
    case kDown | kRight:
      return 'l';
    case kDown | kLeft:
      return 'k';
    case kUp | kRight:
      return 'm';
    case kUp | kLeft:
      return 'j';
    case kUp | kDown | kRight:
      return 't';
    case kUp | kDown | kLeft:
      return 'u';
    case kDown | kLeft | kRight:
      return 'w';
    case kUp | kLeft | kRight:
      return 'v';
    default:
      // Every pair and triple of directions has a case above, so from the table only the four-way
      // crossings (C5, CE, D7, D8) get here.
      return 'n';
  }
}

Glyph Ascii(uint8_t code) {
  return {static_cast<wchar_t>(cp437::ToAscii(code)), false};
}

Glyph AcsOrAscii(uint8_t code, const GlyphSupport& support) {
  if (const std::optional<char> key = AcsKey(code)) {
    if (const std::optional<char> shown = support.acsCharacter(*key)) {
      // Going through unsigned char keeps a character above 0x7F from turning negative where char
      // is signed.
      return {static_cast<wchar_t>(static_cast<unsigned char>(*shown)), true};
    }
  }
  return Ascii(code);
}

}  // namespace

std::optional<LineStyle> LineStyleOf(const char* variable) {
  // Must come before the string_view is built, which may not be done from a null pointer.
  if (variable == nullptr) return std::nullopt;
  const std::string_view value(variable);
  if (value == "ascii") return LineStyle::kAscii;
  if (value == "acs") return LineStyle::kAcs;
  if (value == "unicode") return LineStyle::kUnicode;
  return std::nullopt;
}

std::optional<char> AcsKey(uint8_t code) {
  if (code >= 0xB3 && code <= 0xDA) return AcsOfDirections(kBoxDirections[code - 0xB3]);
  switch (code) {
    case 0xB0:
    case 0xB1:
    case 0xB2:
      return 'a';  // shades: the checker board
    case 0xDB:
    case 0xFE:
      return '0';  // the solid block
    case 0xDC:
      return 's';  // the lower half block (the buttons' shadows): the lowest scan line
    case 0x18:
    case 0x1E:
      return '-';  // up arrow
    case 0x19:
    case 0x1F:
      return '.';  // down arrow
    case 0x1A:
    case 0x10:
      return '+';  // right arrow
    case 0x1B:
    case 0x11:
      return ',';  // left arrow
    default:
      return std::nullopt;
  }
}

std::array<Glyph, 256> GlyphTable(bool unicodeLocale, std::optional<LineStyle> forced,
                                  const GlyphSupport& support) {
  std::array<Glyph, 256> table{};
  // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would never end.
  for (int value = 0; value < 256; ++value) {
    const auto code = static_cast<uint8_t>(value);
    const auto unicode = static_cast<wchar_t>(cp437::ToUnicode(code));
    // unicodeFits is called only in a Unicode locale.
    const bool fits = unicodeLocale && support.unicodeFits(cp437::ToUnicode(code));
    // A forced style touches only codes that have an ACS key; letters, for instance, take the
    // branches below.
    if (forced && AcsKey(code)) {
      if (*forced == LineStyle::kAscii) {
        table[value] = Ascii(code);
      } else if (*forced == LineStyle::kUnicode && unicodeLocale) {
        // Forcing Unicode skips the width test, but not the need for a Unicode locale: without one
        // the code falls through to ACS or ASCII.
        table[value] = {unicode, false};
      } else {
        table[value] = AcsOrAscii(code, support);
      }
    } else if (fits) {
      table[value] = {unicode, false};
    } else {
      table[value] = AcsOrAscii(code, support);
    }
  }
  return table;
}

}  // namespace cairnmill

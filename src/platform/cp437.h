// Code page 437, the PC's character set, shown on a terminal: each of its 256 codes as the
// Unicode character that looks the same, and as an ASCII look-alike for terminals whose
// locale cannot show Unicode.
#pragma once

#include <cstdint>
#include <optional>

namespace cairnmill::cp437 {

// The Unicode character that shows the code; 0 shows as a blank, 1-31 and 127 as the
// PC's glyphs (☺ ☻ ♥ ... ⌂), 255 as a no-break space.
char32_t ToUnicode(uint8_t code);
// The code whose glyph is this Unicode character; a blank gives 32, never 0.
std::optional<uint8_t> FromUnicode(char32_t character);
// A printable ASCII character that looks like the code: box lines as + - = |, shades and
// blocks as #, arrows as > < ^ v, accented letters as their plain letter.
char ToAscii(uint8_t code);

}  // namespace cairnmill::cp437

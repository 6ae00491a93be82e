// Which glyph shows each code page 437 code on the terminal: the Unicode character where
// the locale shows it one cell wide, the terminal's alternate character set (terminfo acsc,
// the VT100 line-drawing set) for lines, shades, blocks and arrows, an ASCII look-alike
// where neither will do. CAIRNMILL_LINES=ascii|acs|unicode forces one way for the lines.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace cairnmill {

enum class LineStyle { kAscii, kAcs, kUnicode };

// The style the variable asks for (nullptr, empty or unknown: none).
std::optional<LineStyle> LineStyleOf(const char* variable);

// The VT100 alternate-character-set key ('q' horizontal line, 'a' checker board, ...)
// that draws a code: box lines single or double as single lines, shades as the board,
// blocks as the block, the lower half block as the lowest scan line, arrows and triangles
// as arrows. nullopt for other codes.
std::optional<char> AcsKey(uint8_t code);

// How one code is drawn: a character and whether it is in the alternate character set.
struct Glyph {
  wchar_t character = L' ';
  bool alternate = false;
};

// What the terminal offers: whether a Unicode character shows one cell wide, and the
// alternate set's character for a key (nullopt where its acsc lacks the key).
struct GlyphSupport {
  bool (*unicodeFits)(char32_t) = nullptr;
  std::optional<char> (*acsCharacter)(char key) = nullptr;
};

// The glyph of every code: `forced` (from CAIRNMILL_LINES) decides the lines, shades and
// arrows when it is set; otherwise Unicode where it fits, then ACS, then ASCII.
std::array<Glyph, 256> GlyphTable(bool unicodeLocale, std::optional<LineStyle> forced,
                                  const GlyphSupport& support);

}  // namespace cairnmill

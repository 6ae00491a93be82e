/*
 * Turns a PC attribute byte into the colour numbers and text attributes for one class of terminal.
 * ColourClassOf picks the class from the terminal's colour count and RGB flag, and MapAttribute
 * splits the byte into two colours and converts each by that class. The fixed VGA table feeds both
 * the palette search and direct colour. The pair functions tell whether the terminal has room for
 * the resulting combinations without using pair 0.
 */
#include "platform/terminal/colour_map.h"

#include <array>
#include <cstddef>

namespace cairnmill {
namespace {

int Channel(uint32_t rgb, int shift) {
  return static_cast<int>((rgb >> shift) & 0xFF);
}

int DistanceSquared(uint32_t a, uint32_t b) {
  int sum = 0;
  for (const int shift : {16, 8, 0}) {
    const int d = Channel(a, shift) - Channel(b, shift);
    sum += d * d;
  }
  return sum;
}

// The colour of a palette entry 16-255: a 6 x 6 x 6 cube, then 24 greys.
uint32_t PaletteRgb(int entry) {
  static constexpr int kCubeLevels[6] = {0, 95, 135, 175, 215, 255};
  if (entry >= 232) {
    const auto grey = static_cast<uint32_t>(8 + 10 * (entry - 232));
    return grey << 16 | grey << 8 | grey;
  }
  // Entry 196 is cube 180: red level 180 / 36 = 5, green 30 % 6 = 0, blue 180 % 6 = 0, which makes
  // 0xFF0000.
  const int cube = entry - 16;
  return static_cast<uint32_t>(kCubeLevels[cube / 36]) << 16 |
         static_cast<uint32_t>(kCubeLevels[cube / 6 % 6]) << 8 |
         static_cast<uint32_t>(kCubeLevels[cube % 6]);
}

// The colour number a direct-colour terminal shows as the VGA colour. Numbers below 8 are
// its ANSI colours there, so black stays ANSI black, which is black on every such terminal.
int DirectColour(int pcColour) {
  // The smallest other VGA value is 0x0000AA, 170, so none is mistaken for an ANSI number.
  return pcColour == 0 ? 0 : static_cast<int>(VgaRgb(pcColour));
}

}  // namespace

ColourClass ColourClassOf(int colours, bool rgb) {
  if (colours <= 0) return ColourClass::kMono;
  if (rgb || colours > 256) return ColourClass::kDirect;
  if (colours >= 256) return ColourClass::k256;
  if (colours >= 16) return ColourClass::kSixteen;
  return ColourClass::kEight;
}

int AnsiColour(int pcColour) {
  // PC: blue 1, green 2, cyan 3, red 4, magenta 5, brown 6; ANSI: red 1, ..., blue 4.
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int colour = pcColour & 0x0F;
  // The brightness bit is carried over unchanged: bright red, 12, becomes 1 + 8 = 9.
  return kAnsiOfPc[colour & 7] + (colour & 8);
}

uint32_t VgaRgb(int pcColour) {
  static constexpr std::array<uint32_t, 16> kVga = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kVga[static_cast<size_t>(pcColour & 0x0F)];
}

int NearestPaletteEntry(uint32_t rgb) {
  int best = 16;
  for (int entry = 17; entry < 256; ++entry) {
    // A tie keeps the lower entry. 0x555555 gives entry 240, grey 88, at distance 3 * 9 = 27; the
    // nearest cube colour, 95 in each channel, is at 300.
    if (DistanceSquared(PaletteRgb(entry), rgb) < DistanceSquared(PaletteRgb(best), rgb)) {
      best = entry;
    }
  }
  return best;
}

TerminalColours MapAttribute(uint8_t attribute, ColourClass colourClass) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  switch (colourClass) {
    case ColourClass::kMono:
      return MonoLook(mono::kPlain);
    case ColourClass::kEight:
      // Attribute 0x1E, yellow on blue, gives 3 on 4 in bold; the background's high bit is
      // dropped.
      return {AnsiColour(foreground & 7), AnsiColour(background & 7), foreground >= 8};
    case ColourClass::kSixteen:
      return {AnsiColour(foreground), AnsiColour(background)};
    case ColourClass::k256:
      return {NearestPaletteEntry(VgaRgb(foreground)), NearestPaletteEntry(VgaRgb(background))};
    case ColourClass::kDirect:
      return {DirectColour(foreground), DirectColour(background)};
  }
  return {};
}

TerminalColours MonoLook(uint8_t monoLook) {
  TerminalColours look;
  look.bold = (monoLook & mono::kBold) != 0;
  look.underline = (monoLook & mono::kUnderline) != 0;
  look.reverse = (monoLook & mono::kReverse) != 0;
  return look;
}

int DistinctColourPairs(ColourClass colourClass) {
  switch (colourClass) {
    case ColourClass::kMono:
      return 0;
    case ColourClass::kEight:
      return 8 * 8;
    default:
      return 16 * 16;
  }
}

bool NeedsPairZero(ColourClass colourClass, int colourPairs) {
  // Pair 0 is left out of the count: 64 pairs leave 63 for the 64 combinations of eight colours,
  // so it is needed, while 65 pairs would do without it.
  return colourClass != ColourClass::kMono && colourPairs - 1 < DistinctColourPairs(colourClass);
}

}  // namespace cairnmill

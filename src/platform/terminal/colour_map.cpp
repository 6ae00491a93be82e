#include "platform/terminal/colour_map.h"

namespace cairnmill {

int AnsiColour(int pcColour) {
  // PC: blue 1, green 2, cyan 3, red 4, magenta 5, brown 6; ANSI: red 1, ..., blue 4.
  static constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int colour = pcColour & 0x0F;
  return kAnsiOfPc[colour & 7] + (colour & 8);
}

TerminalColours MapAttribute(uint8_t attribute, int colours) {
  const int foreground = attribute & 0x0F;
  const int background = attribute >> 4;
  if (colours >= 16) return {AnsiColour(foreground), AnsiColour(background), false};
  return {AnsiColour(foreground & 7), AnsiColour(background & 7), foreground >= 8};
}

int DistinctColourPairs(int colours) {
  return colours >= 16 ? 16 * 16 : 8 * 8;
}

bool NeedsPairZero(int colours, int colourPairs) {
  return colourPairs - 1 < DistinctColourPairs(colours);
}

}  // namespace cairnmill

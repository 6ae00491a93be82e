// How a PC colour attribute shows on a terminal, by the kind of colour the terminal has:
// the PC's colour numbers put red and blue the other way round from ANSI's; terminals of 8
// colours show the bright foregrounds in bold; 256-colour and direct-colour terminals get
// the VGA colours themselves (the nearest palette entry, or the RGB value), so the pairs
// keep the contrast they have on a PC; a monochrome terminal shows the look the screens
// gave each cell with its colours (console.h's mono bits), never one guessed from them.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace cairnmill {

enum class ColourClass {
  kMono,     // no colour (vt100, vt220, xterm-mono)
  kEight,    // xterm, screen, linux
  kSixteen,  // xterm-16color
  k256,      // xterm-256color, tmux-256color: colours 16-255 are the fixed palette
  kDirect,   // xterm-direct, tmux-direct: colours 8 and up are RGB values
};

// The class of a terminal with `colours` colours (0 without colour); `rgb` is terminfo's
// RGB flag.
ColourClass ColourClassOf(int colours, bool rgb);

struct TerminalColours {
  int foreground = 7;  // the terminal's colour number (or RGB value)
  int background = 0;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  friend bool operator==(const TerminalColours&, const TerminalColours&) = default;
};

// The ANSI colour (0-15) of the same name as a PC colour (0-15).
int AnsiColour(int pcColour);
// The VGA screen's colour of a PC colour, as 0xRRGGBB.
uint32_t VgaRgb(int pcColour);
// The entry of xterm's 256-colour palette (16-255, whose colours are fixed) nearest to an
// RGB colour.
int NearestPaletteEntry(uint32_t rgb);

// The colours and attributes that show an attribute (background * 16 + foreground); on a
// monochrome terminal the plain look, which MonoLook gives its attributes.
TerminalColours MapAttribute(uint8_t attribute, ColourClass colourClass);
// How a monochrome terminal shows a cell of a look (console.h's mono bits).
TerminalColours MonoLook(uint8_t monoLook);

// How many foreground and background pairs MapAttribute can give in that class.
int DistinctColourPairs(ColourClass colourClass);

// Whether pair 0 (the terminal's own colours, made 7 on 0) must serve as one of them:
// only when the terminal has too few other pairs, as xterm's 64 for 8 x 8 colours.
bool NeedsPairZero(ColourClass colourClass, int colourPairs);

}  // namespace cairnmill

// How a PC colour attribute shows on a terminal: the PC's colour numbers put red and blue
// the other way round from ANSI's, and terminals of 8 colours show the bright foregrounds
// in bold.
#pragma once

#include <cstdint>

namespace cairnmill {

struct TerminalColours {
  int foreground = 7;  // ANSI colour number
  int background = 0;
  bool bold = false;
};

// The ANSI colour (0-15) of the same name as a PC colour (0-15).
int AnsiColour(int pcColour);

// The colours that show an attribute (background * 16 + foreground) on a terminal of
// `colours` colours: 16 or more show all of them; fewer show foregrounds 8-15 as bold
// 0-7 and backgrounds 8-15 as 0-7.
TerminalColours MapAttribute(uint8_t attribute, int colours);

// How many foreground and background pairs MapAttribute can give on such a terminal.
int DistinctColourPairs(int colours);

// Whether pair 0 (the terminal's own colours, made 7 on 0) must serve as one of them:
// only when the terminal has too few other pairs, as xterm's 64 for 8 x 8 colours.
bool NeedsPairZero(int colours, int colourPairs);

}  // namespace cairnmill

// A frame as ncurses wrote it, cut into pieces by what each does to the terminal: the
// characters it shows, cursor moves, changes of colours, attributes and character set, and
// the rest. Runs of one kind (but the rest) are one piece.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace cairnmill {

enum class Part {
  kPrint,      // characters: shown in the current colours
  kNeutral,    // cursor moves, mode switches, the bell: colours play no part
  kAttribute,  // SGR, character set selection, shift out and in: the look of what follows
  kOther,      // anything else (erasing paints with the current background)
};

struct Piece {
  Part part;
  size_t begin, end;
};

std::vector<Piece> Pieces(std::string_view frame);

}  // namespace cairnmill

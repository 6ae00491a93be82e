// The screen read back from tmux: capture-pane's text with its SGR sequences, as cells.
#include <stdexcept>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/utf8.h"

namespace cairnmill::e2e {
namespace {

using testing::AppendUtf8;

// The PC colour of an ANSI colour: ANSI puts red at 1 and blue at 4, the PC the other way.
// 256-colour terminals get the palette entries nearest to the VGA colours.
int PcColour(int ansi) {
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  static constexpr int kPaletteOfPc[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                                           240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) {
    // Palette numbers are tried before the range check below, which turns everything above 15 into
    // -1: 19 gives PC colour 1.
    if (ansi >= 16 && kPaletteOfPc[pc] == ansi) return pc;
  }
  if (ansi < 0 || ansi > 15) return -1;
  // The low three bits pick the colour and bit 3 carries over as brightness: 9 is 1 + 8, so it
  // gives 4 + 8 = 12.
  return kPcOfAnsi[ansi & 7] + (ansi & 8);
}

// The PC colour whose VGA colour this is (direct-colour terminals), or -1.
int PcColourOfRgb(int red, int green, int blue) {
  static constexpr int kVga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  // Only an exact match counts: 170, 85, 0 packs to 0xAA5500 and gives 6, while 170, 85, 1 gives
  // -1.
  const int rgb = red << 16 | green << 8 | blue;
  for (int pc = 0; pc < 16; ++pc) {
    if (kVga[pc] == rgb) return pc;
  }
  return -1;
}

// One UTF-8 character from text[i], advancing i; U+FFFD for a broken one.
char32_t NextUtf8(std::string_view text, size_t& i) {
  // The caller must keep i inside the text. This byte is consumed even when it is broken, so
  // ParseCapture's loop moves on.
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (more == 0) return 0xFFFD;
  // The mask keeps the lead byte's payload bits. For E2 94 80, more is 2 and c goes 0x2, 0x94,
  // 0x2500.
  char32_t c = lead & (0x3F >> more);
  while (more-- > 0) {
    // The byte that breaks the sequence is not consumed, so an escape or newline after a cut
    // character still takes effect.
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

// The line-drawing set's characters as Unicode (VT100 graphics, as terminfo's acsc keys).
char32_t AlternateCharacter(char32_t c) {
  // These pairs must agree with kKeys and kShown in AlternateLook, which gives the characters
  // expected in the same cells.
  switch (c) {
    case 'q':
      return U'\u2500';
    case 'x':
      return U'\u2502';
    case 'l':
      return U'\u250c';
    case 'k':
      return U'\u2510';
    case 'm':
      return U'\u2514';
    case 'j':
      return U'\u2518';
    case 't':
      return U'\u251c';
    case 'u':
      return U'\u2524';
    case 'w':
      return U'\u252c';
    case 'v':
      return U'\u2534';
    case 'n':
      return U'\u253c';
    case 'a':
      return U'\u2592';
    case '0':
      return U'\u2588';
    case '-':
      return U'\u2191';
    case '.':
      return U'\u2193';
    case '+':
      return U'\u2192';
    case ',':
      return U'\u2190';
    default:
      return c;
  }
}

// The state that applies to the next character read. The alternate flag must stay the first
// member: the reset in ApplySgr sets it by position and lets the others fall back to their
// defaults.
struct Pen {
  bool alternate = false;  // after SO (capture-pane marks line-drawing cells so)
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

// An empty parameter counts as 0, so an empty string gives a single 0, a reset, and "1;;31" gives
// 1, 0, 31.
std::vector<int> SgrNumbers(std::string_view parameters) {
  std::vector<int> numbers;
  int current = 0;
  bool any = false;
  for (const char c : parameters) {
    if (c >= '0' && c <= '9') {
      current = current * 10 + (c - '0');
      any = true;
    } else {  // ";" and ":" both separate
      numbers.push_back(any ? current : 0);
      current = 0;
      any = false;
    }
  }
  numbers.push_back(any ? current : 0);
  return numbers;
}

void ApplySgr(Pen& pen, std::string_view parameters) {
  const std::vector<int> n = SgrNumbers(parameters);
  for (size_t i = 0; i < n.size(); ++i) {
    const int p = n[i];
    if (p == 0) {
      pen = Pen{pen.alternate};  // SGR 0 leaves the character set alone
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
    } else if (p == 4) {
      pen.underline = true;
    } else if (p == 24) {
      pen.underline = false;
    } else if (p == 7) {
      pen.reverse = true;
    } else if (p == 27) {
      pen.reverse = false;
    } else if (p >= 30 && p <= 37) {
      pen.foreground = PcColour(p - 30);
    } else if (p >= 90 && p <= 97) {
      pen.foreground = PcColour(p - 90 + 8);
    } else if (p == 39) {
      pen.foreground = -1;
    } else if (p >= 40 && p <= 47) {
      pen.background = PcColour(p - 40);
    } else if (p >= 100 && p <= 107) {
      pen.background = PcColour(p - 100 + 8);
    } else if (p == 49) {
      pen.background = -1;
    } else if (p == 38 || p == 48) {
      int colour = -1;
      // The arguments are skipped with the code, or they would be taken for codes themselves: the
      // 4 of 38;5;4 would switch underline on. A colour cut short becomes -1.
      if (i + 2 < n.size() && n[i + 1] == 5) {
        colour = PcColour(n[i + 2]);
        i += 2;
      } else if (i + 4 < n.size() && n[i + 1] == 2) {
        colour = PcColourOfRgb(n[i + 2], n[i + 3], n[i + 4]);
        i += 4;
      }
      (p == 38 ? pen.foreground : pen.background) = colour;
    }
  }
}

}  // namespace

// Cells start as blanks in default colours, so whatever a short capture leaves out reads as empty.
Screen::Screen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

const ScreenCell& Screen::At(int row, int column) const {
  // Without this check, column 81 of an 80-column screen would quietly give the first cell of the
  // next row.
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell outside the screen");
  }
  return cells_[static_cast<size_t>((row - 1) * columns_ + (column - 1))];
}

ScreenCell& Screen::At(int row, int column) {
  // Casting const away is valid because this overload is only called on a Screen that is not
  // const.
  return const_cast<ScreenCell&>(static_cast<const Screen&>(*this).At(row, column));
}

std::string Screen::RowText(int row, int column, int length) const {
  // A negative length means up to the right edge, and a long one is clipped there: column 75 with
  // length 10 ends at 80 on 80 columns. The length counts cells, not bytes.
  const int last = length < 0 ? columns_ : std::min(columns_, column + length - 1);
  std::string text;
  for (int c = column; c <= last; ++c) AppendUtf8(text, At(row, c).character);
  return text;
}

// Each row is searched by itself, so text that runs on into the next row is not found.
bool Screen::Contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    if (RowText(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

Screen ParseCapture(std::string_view captured, int columns, int rows) {
  Screen screen(columns, rows);
  Pen pen;  // tmux carries the colours on from one line to the next
  int row = 1;
  int column = 1;
  size_t i = 0;
  while (i < captured.size()) {
    const char c = captured[i];
    if (c == '\x1b') {
      if (i + 1 < captured.size() && captured[i + 1] == '[') {
        size_t end = i + 2;
        while (end < captured.size() && !(captured[end] >= 0x40 && captured[end] <= 0x7E)) ++end;
        // Sequences with another final byte are skipped whole, so their parameters never land in
        // cells as text.
        if (end < captured.size() && captured[end] == 'm') {
          ApplySgr(pen, captured.substr(i + 2, end - i - 2));
        }
        // If the capture ends inside the sequence, end is its size, so i passes it and the loop
        // stops.
        i = end + 1;
      } else {
        i += 2;  // another escape (a character set choice): nothing to show
      }
      continue;
    }
    if (c == '\x0e' || c == '\x0f') {
      pen.alternate = c == '\x0e';
      ++i;
      continue;
    }
    if (c == '\n') {
      ++row;
      column = 1;
      ++i;
      continue;
    }
    const char32_t read = NextUtf8(captured, i);
    const char32_t character = pen.alternate ? AlternateCharacter(read) : read;
    // Characters beyond the requested size are read but dropped, since At would throw for them.
    if (row <= rows && column <= columns) {
      ScreenCell& cell = screen.At(row, column);
      cell.character = character;
      // The swap is made in the cell and not in the pen, so that SGR 27 brings the colours back:
      // after 33;44;7 the cell gets 1 on 6 while the pen keeps 6 on 1.
      cell.foreground = pen.reverse ? pen.background : pen.foreground;
      cell.background = pen.reverse ? pen.foreground : pen.background;
      cell.bold = pen.bold;
      cell.reverse = pen.reverse;
      cell.underline = pen.underline;
      cell.alternate = pen.alternate;
    }
    ++column;
  }
  return screen;
}

}  // namespace cairnmill::e2e

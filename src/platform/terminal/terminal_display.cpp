#include "platform/terminal/terminal_display.h"

#include <curses.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/terminal/colour_map.h"
#include "platform/terminal/terminal_options.h"
#include "platform/terminal/terminal_signals.h"

namespace cairnmill {
namespace {

constexpr std::chrono::milliseconds kFrameInterval{33};  // about 30 frames a second
constexpr uint8_t kPlainAttribute = 0x07;

}  // namespace

TerminalDisplay::TerminalDisplay(Console& console, TerminalScreen& screen)
    : console_(console), screen_(screen) {
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<uint8_t>(code);
    const wchar_t unicode = static_cast<wchar_t>(cp437::ToUnicode(c));
    // A glyph the locale would not show one cell wide falls back to its look-alike.
    const bool fits = screen_.Unicode() && wcwidth(unicode) == 1;
    glyphs_[code] = fits ? unicode : static_cast<wchar_t>(cp437::ToAscii(c));
  }
  pairOfAttribute_.fill(-1);
  pairOfColours_.fill(-1);
  usePairZero_ = NeedsPairZero(screen_.Colours(), screen_.ColourPairs());
  if (screen_.Colours() > 0) {
    cchar_t blank;
    const int pair = PairOf(kPlainAttribute);
    setcchar(&blank, L" ", A_NORMAL, 0, &pair);
    wbkgrndset(stdscr, &blank);
  }
}

int TerminalDisplay::PairOf(uint8_t attribute) {
  if (pairOfAttribute_[attribute] >= 0) return pairOfAttribute_[attribute];
  const TerminalColours colours = MapAttribute(attribute, screen_.Colours());
  int& pair = pairOfColours_[colours.foreground * 16 + colours.background];
  if (pair < 0) {
    if (usePairZero_ && attribute == kPlainAttribute) {
      pair = 0;  // assume_default_colors made pair 0 show 7 on 0
    } else if (nextPair_ < screen_.ColourPairs()) {
      pair = nextPair_++;
      init_extended_pair(pair, colours.foreground, colours.background);
    } else {
      pair = 0;
    }
  }
  pairOfAttribute_[attribute] = pair;
  return pair;
}

void TerminalDisplay::Present() {
  const bool resized = TakeResizeNote();
  if (resized) screen_.ApplyResize();
  if (!resized && shownOnce_ && console_.Version() == shownVersion_) return;
  lastPresent_ = std::chrono::steady_clock::now();
  shownVersion_ = console_.Version();
  const bool wasTooSmall = tooSmall_;
  tooSmall_ = screen_.Columns() < Console::kColumns || screen_.Rows() < Console::kRows;
  if (resized || wasTooSmall != tooSmall_ || !shownOnce_) erase();
  shownOnce_ = true;
  if (tooSmall_) {
    DrawTooSmallNotice();
  } else {
    DrawConsole();
  }
  refresh();
}

void TerminalDisplay::PresentIfDue() {
  if (std::chrono::steady_clock::now() - lastPresent_ >= kFrameInterval) Present();
}

void TerminalDisplay::DrawConsole() {
  const bool colour = screen_.Colours() > 0;
  for (int row = 1; row <= Console::kRows; ++row) {
    cchar_t line[Console::kColumns];
    for (int column = 1; column <= Console::kColumns; ++column) {
      const Cell& cell = console_.CellAt(row, column);
      const wchar_t text[2] = {glyphs_[cell.character], L'\0'};
      attr_t attributes = A_NORMAL;
      int pair = 0;
      if (colour) {
        pair = PairOf(cell.attribute);
        if (MapAttribute(cell.attribute, screen_.Colours()).bold) attributes |= A_BOLD;
      } else {
        // Without colour, light backgrounds show reversed and bright foregrounds bold.
        if ((cell.attribute >> 4) != 0) attributes |= A_REVERSE;
        if ((cell.attribute & 0x08) != 0) attributes |= A_BOLD;
      }
      setcchar(&line[column - 1], text, attributes, 0, &pair);
    }
    mvadd_wchnstr(row - 1, 0, line, Console::kColumns);
  }
  const bool showCursor = console_.CursorVisible();
  if (!cursorKnown_ || showCursor != cursorShown_) {
    curs_set(showCursor ? 1 : 0);
    cursorShown_ = showCursor;
    cursorKnown_ = true;
  }
  // The cursor may stand just past the last cell written; the terminal's stops at the edge.
  const int row = std::clamp(console_.CursorRow(), 1, Console::kRows);
  const int column = std::clamp(console_.CursorColumn(), 1, Console::kColumns);
  move(row - 1, column - 1);
}

void TerminalDisplay::DrawTooSmallNotice() {
  const std::vector<std::string> lines = TooSmallNoticeLines(screen_.Columns(), screen_.Rows());
  int pair = screen_.Colours() > 0 ? PairOf(kPlainAttribute) : 0;
  attr_set(A_NORMAL, 0, &pair);
  for (size_t row = 0; row < lines.size(); ++row) {
    mvaddnstr(static_cast<int>(row), 0, lines[row].c_str(), screen_.Columns());
  }
  if (cursorShown_ || !cursorKnown_) {
    curs_set(0);
    cursorShown_ = false;
    cursorKnown_ = true;
  }
}

}  // namespace cairnmill

#include "platform/terminal/terminal_display.h"

#include <curses.h>

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/terminal/terminal_options.h"
#include "platform/terminal/terminal_signals.h"

namespace cairnmill {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kFrameInterval{33};  // about 30 frames a second
// A burst of resizes (a window dragged, a tiling manager at work) is shown once, when no
// resize has come for this long, or at the latest this long after the first one: a window
// manager sends a drag's sizes some 15 to 100 ms apart, so a drag is one burst, drawn about
// once a second on the way and once when it ends.
constexpr milliseconds kResizeQuiet{150};
constexpr milliseconds kResizeLongest{1000};
// Resizes that keep coming a little further apart than the quiet time (a slow drag, a
// loaded machine) are shown at most this often, so a terminal that takes a while to draw
// a frame is not flooded with frames it cannot keep up with.
constexpr milliseconds kResizeSpacing{750};
constexpr uint8_t kPlainAttribute = 0x07;

bool UnicodeFitsOneCell(char32_t character) {
  return wcwidth(static_cast<wchar_t>(character)) == 1;
}

std::optional<char> AcsCharacter(char key) {
  const chtype shown = NCURSES_ACS(key);
  if ((shown & A_ALTCHARSET) == 0) return std::nullopt;  // the terminal's acsc lacks it
  return static_cast<char>(shown & A_CHARTEXT);
}

attr_t CursesAttributes(const TerminalColours& look) {
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.reverse) attributes |= A_REVERSE;
  if (look.underline) attributes |= A_UNDERLINE;
  return attributes;
}

}  // namespace

TerminalDisplay::TerminalDisplay(Console& console, TerminalScreen& screen)
    : console_(console),
      screen_(screen),
      glyphs_(GlyphTable(screen.Unicode(), LineStyleOf(std::getenv("CAIRNMILL_LINES")),
                         GlyphSupport{UnicodeFitsOneCell, AcsCharacter})) {
  for (int attribute = 0; attribute < 256; ++attribute) {
    looks_[attribute] = MapAttribute(static_cast<uint8_t>(attribute), screen_.Colouring());
  }
  pairOfAttribute_.fill(-1);
  usePairZero_ = NeedsPairZero(screen_.Colouring(), screen_.ColourPairs());
  if (screen_.Colours() > 0) {
    cchar_t blank;
    const int pair = PairOf(kPlainAttribute);
    setcchar(&blank, L" ", A_NORMAL, 0, &pair);
    wbkgrndset(stdscr, &blank);
  }
}

int TerminalDisplay::PairOf(uint8_t attribute) {
  if (pairOfAttribute_[attribute] >= 0) return pairOfAttribute_[attribute];
  const TerminalColours& look = looks_[attribute];
  int pair = 0;
  // Attributes that show the same colours share one pair.
  for (int other = 0; other < 256; ++other) {
    if (pairOfAttribute_[other] >= 0 && looks_[other].foreground == look.foreground &&
        looks_[other].background == look.background) {
      pair = pairOfAttribute_[other];
      pairOfAttribute_[attribute] = pair;
      return pair;
    }
  }
  if (usePairZero_ && attribute == kPlainAttribute) {
    pair = 0;  // assume_default_colors made pair 0 show 7 on 0
  } else if (nextPair_ < screen_.ColourPairs()) {
    pair = nextPair_++;
    init_extended_pair(pair, look.foreground, look.background);
  }
  pairOfAttribute_[attribute] = pair;
  return pair;
}

void TerminalDisplay::NoteSignals() {
  const auto now = SteadyClock::now();
  if (TakeContinueNote()) {
    screen_.Resume();
    repaintAll_ = true;
  }
  if (const ResizeNote note = TakeResizeNote(); note != ResizeNote::kNone) {
    if (!resizePending_) firstResize_ = now;
    resizePending_ = true;
    lastResize_ = now;
    if (note == ResizeNote::kFromTerminal) burstFromTerminal_ = true;
  }
}

SteadyClock::time_point TerminalDisplay::ResizeDue() const {
  return std::min(std::max(lastResize_ + kResizeQuiet, lastResizeFrame_ + kResizeSpacing),
                  firstResize_ + kResizeLongest);
}

bool TerminalDisplay::ResizeSettled() {
  if (!resizePending_) return true;
  if (SteadyClock::now() < ResizeDue()) return false;
  resizePending_ = false;
  // A burst that ends at the size it started from may still have cut lines off, and so
  // may one the tool slept through: every resize the terminal made is drawn afresh.
  const bool resized = screen_.ApplyResize();
  if (resized || burstChangedSize_ || burstFromTerminal_) {
    repaintAll_ = true;
    clearok(curscr, TRUE);
    lastResizeFrame_ = SteadyClock::now();
  }
  burstFromTerminal_ = false;
  return true;
}

std::optional<milliseconds> TerminalDisplay::UntilDue() const {
  if (!resizePending_) return std::nullopt;
  return std::max(milliseconds(1),
                  std::chrono::ceil<milliseconds>(ResizeDue() - SteadyClock::now()));
}

void TerminalDisplay::Present() {
  NoteSignals();
  if (resizePending_ && screen_.SizeDiffersFromShown()) burstChangedSize_ = true;
  if (!ResizeSettled()) return;
  burstChangedSize_ = false;
  if (!repaintAll_ && shownOnce_ && console_.Version() == shownVersion_) return;
  lastPresent_ = SteadyClock::now();
  shownVersion_ = console_.Version();
  const bool wasTooSmall = tooSmall_;
  tooSmall_ = screen_.Columns() < Console::kColumns || screen_.Rows() < Console::kRows;
  screen_.Output().Begin();
  if (repaintAll_ || wasTooSmall != tooSmall_ || !shownOnce_) erase();
  repaintAll_ = false;
  shownOnce_ = true;
  if (tooSmall_) {
    DrawTooSmallNotice();
  } else {
    DrawConsole();
  }
  refresh();
  screen_.Output().End();
}

void TerminalDisplay::PresentIfDue() {
  if (SteadyClock::now() - lastPresent_ >= kFrameInterval) Present();
}

void TerminalDisplay::DrawConsole() {
  const bool colour = screen_.Colours() > 0;
  for (int row = 1; row <= Console::kRows; ++row) {
    cchar_t line[Console::kColumns];
    for (int column = 1; column <= Console::kColumns; ++column) {
      const Cell& cell = console_.CellAt(row, column);
      const Glyph& glyph = glyphs_[cell.character];
      const wchar_t text[2] = {glyph.character, L'\0'};
      attr_t attributes =
          CursesAttributes(colour ? looks_[cell.attribute] : MonoLook(cell.monoLook));
      if (glyph.alternate) attributes |= A_ALTCHARSET;
      const int pair = colour ? PairOf(cell.attribute) : 0;
      setcchar(&line[column - 1], text, attributes, 0, &pair);
    }
    mvadd_wchnstr(row - 1, 0, line, Console::kColumns);
  }
  PlaceCursor();
}

void TerminalDisplay::ShowCursor(bool shown) {
  if (cursorKnown_ && shown == cursorShown_) return;
  curs_set(shown ? 1 : 0);
  cursorShown_ = shown;
  cursorKnown_ = true;
}

void TerminalDisplay::PlaceCursor() {
  const bool shown = console_.CursorVisible();
  ShowCursor(shown);
  if (!shown && screen_.CanHideCursor()) {
    // Left where the last change was written: no bytes spent moving a hidden cursor.
    leaveok(stdscr, TRUE);
    return;
  }
  leaveok(stdscr, FALSE);
  if (!shown) {
    // A cursor that cannot be hidden stands in the bottom-right corner, away from the
    // clock and the menus.
    move(Console::kRows - 1, Console::kColumns - 1);
    return;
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
  ShowCursor(false);
  leaveok(stdscr, TRUE);
}

}  // namespace cairnmill

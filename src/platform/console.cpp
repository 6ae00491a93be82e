/*
 * Holds the screen as one row-by-row array of cells, stamped with the current colours and look as
 * text is written. Cursor positions are stored unchecked; Write and CellAt test them before
 * touching a cell. Colour setters leave the version alone, since no cell changes yet.
 */
#include "platform/console.h"

#include <algorithm>
#include <cassert>

namespace cairnmill {

Console::Console() {
  SetTextMode();
}

void Console::SetTextMode() {
  // Must precede Clear, which fills the cells with these colours and raises the version.
  SetColors(7, 0);
  cursorVisible_ = true;
  Clear();
}

void Console::Clear() {
  const uint8_t attribute = static_cast<uint8_t>(background_ * 16 + foreground_);
  cells_.fill(Cell{' ', attribute, monoLook_});
  cursorRow_ = 1;
  cursorColumn_ = 1;
  ++version_;
}

void Console::SetColors(int foreground, int background, uint8_t monoLook) {
  SetForeground(foreground);
  SetBackground(background);
  monoLook_ = monoLook;
}

void Console::SetForeground(int foreground) {
  // Wraps to 0-15 (17 becomes 1), so an attribute fits its byte.
  foreground_ = foreground & 15;
}

void Console::SetBackground(int background) {
  background_ = background & 15;
}

void Console::MoveCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
  ++version_;
}

void Console::SetCursorVisible(bool visible) {
  if (cursorVisible_ == visible) return;
  cursorVisible_ = visible;
  ++version_;
}

void Console::Write(std::string_view text) {
  const uint8_t attribute = static_cast<uint8_t>(background_ * 16 + foreground_);
  for (const char c : text) {
    // Wrapping waits for the next character: a full row leaves the cursor at column 81, so NewLine
    // skips no row.
    if (cursorColumn_ > kColumns) {
      cursorColumn_ = 1;
      ++cursorRow_;
    }
    if (OnScreen(cursorRow_, cursorColumn_)) {
      cells_[(cursorRow_ - 1) * kColumns + (cursorColumn_ - 1)] =
          Cell{static_cast<uint8_t>(c), attribute, monoLook_};
    }
    ++cursorColumn_;
  }
  ++version_;
}

void Console::NewLine() {
  MoveCursor(cursorRow_ + 1, 1);
}

std::string Console::TextAt(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(CharAt(row, c));
  return text;
}

const Cell& Console::CellAt(int row, int column) const {
  // Static, so the returned reference outlives the call.
  static const Cell kOffScreen{};
  if (!OnScreen(row, column)) return kOffScreen;
  return cells_[(row - 1) * kColumns + (column - 1)];
}

}  // namespace cairnmill

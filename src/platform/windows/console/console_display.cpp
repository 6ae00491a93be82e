/*
 * Draws the console buffer, or a notice in its place, in the visible window. Present compares the
 * window's size and the buffer's version with what it showed last, wipes leftovers and picks one
 * of the two drawings; PresentIfDue adds a time limit. TooSmall answers from the last Present, so
 * a caller that needs the current size calls Present first.
 */
#include "platform/terminal/console_display.h"

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace cairnmill {

namespace {

constexpr auto kFrameInterval = std::chrono::milliseconds(33);

// What is shown while the window is smaller than the screen: the size needed, the size it
// has, what to do, and the way out.
std::string TooSmallNotice(int columns, int rows) {
  const std::string needed =
      std::to_string(Console::kColumns) + " x " + std::to_string(Console::kRows);
  return "Cairnmill needs " + needed + "; the console is " + std::to_string(columns) + " x " +
         std::to_string(rows) + ". Enlarge the window to " + needed +
         " (mode con cols=80 lines=25). Alt+X or Ctrl+C quits.";
}

// The words wrapped at blanks to `width` columns.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    // The 1 is the blank between: at width 10, "Enlarge" (7) and "the" (3) need 11, so "the"
    // starts a new line.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    // A word longer than the width is cut: at width 10, 25 letters give two lines of 10 and leave
    // 5 in `line`. `width` must be at least 1, or a cut would take nothing off.
    while (static_cast<int>(line.size()) > width) {
      lines.push_back(line.substr(0, static_cast<size_t>(width)));
      line.erase(0, static_cast<size_t>(width));
    }
    start = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

void ConsoleDisplay::Present() {
  const int columns = screen_.Columns();
  const int rows = screen_.Rows();
  const bool tooSmall = columns < Console::kColumns || rows < Console::kRows;
  // shownVersion_ starts at 0, which the buffer's version may equal, so shownOnce_ makes the first
  // frame count as changed.
  const bool changed = !shownOnce_ || console_.Version() != shownVersion_;
  if (!changed && !repaintAll_ && tooSmall == tooSmall_) return;
  // Neither drawing need cover the whole window, so what stood around it is wiped first.
  if (repaintAll_ || tooSmall != tooSmall_) Blank(columns, rows);
  tooSmall_ = tooSmall;
  repaintAll_ = false;
  shownOnce_ = true;
  shownVersion_ = console_.Version();
  lastPresent_ = std::chrono::steady_clock::now();
  if (tooSmall) {
    DrawTooSmallNotice(columns, rows);
  } else {
    DrawConsole();
  }
}

// A change that comes too early is not lost: shownVersion_ stays behind until a later call draws
// it.
void ConsoleDisplay::PresentIfDue() {
  if (std::chrono::steady_clock::now() - lastPresent_ >= kFrameInterval) Present();
}

void ConsoleDisplay::DrawConsole() {
  std::vector<CHAR_INFO> cells(Console::kColumns * Console::kRows);
  for (int row = 1; row <= Console::kRows; ++row) {
    for (int column = 1; column <= Console::kColumns; ++column) {
      const Cell& cell = console_.CellAt(row, column);
      // Rows and columns count from 1, the array from 0: with 80 columns, row 2, column 3 is cell
      // 82.
      CHAR_INFO& shown = cells[(row - 1) * Console::kColumns + (column - 1)];
      const char32_t character = cell.character == 0 ? U' ' : cp437::ToUnicode(cell.character);
      shown.Char.UnicodeChar = static_cast<WCHAR>(character);
      // Blue 1, green 2, red 4, bright 8, the background the same four bits above: the
      // console's attribute is the PC's.
      shown.Attributes = cell.attribute;
    }
  }
  const COORD origin = screen_.Origin();
  // Both corners lie inside the area, hence the - 1.
  SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + Console::kColumns - 1),
                  static_cast<SHORT>(origin.Y + Console::kRows - 1)};
  WriteConsoleOutputW(screen_.Output(), cells.data(), COORD{Console::kColumns, Console::kRows},
                      COORD{0, 0}, &area);
  CONSOLE_CURSOR_INFO cursor{};
  GetConsoleCursorInfo(screen_.Output(), &cursor);
  cursor.bVisible = console_.CursorVisible() ? TRUE : FALSE;
  // SetConsoleCursorInfo refuses a size of 0, which is what a failed query leaves here.
  if (cursor.dwSize == 0) cursor.dwSize = 25;
  if (console_.CursorVisible()) {
    SetConsoleCursorPosition(screen_.Output(),
                             COORD{static_cast<SHORT>(origin.X + console_.CursorColumn() - 1),
                                   static_cast<SHORT>(origin.Y + console_.CursorRow() - 1)});
  }
  SetConsoleCursorInfo(screen_.Output(), &cursor);
}

void ConsoleDisplay::DrawTooSmallNotice(int columns, int rows) {
  const std::vector<std::string> lines = Wrapped(TooSmallNotice(columns, rows), columns);
  const COORD origin = screen_.Origin();
  for (size_t i = 0; i < lines.size() && static_cast<int>(i) < rows; ++i) {
    DWORD written = 0;
    WriteConsoleOutputCharacterA(screen_.Output(), lines[i].data(),
                                 static_cast<DWORD>(lines[i].size()),
                                 COORD{origin.X, static_cast<SHORT>(origin.Y + i)}, &written);
  }
  CONSOLE_CURSOR_INFO cursor{25, FALSE};
  SetConsoleCursorInfo(screen_.Output(), &cursor);
}

// Goes row by row because a fill that passes the end of a buffer row runs on into the next, and
// the buffer may be wider than the window. The colour is reset too: the notice writes characters
// alone and takes the attributes it finds.
void ConsoleDisplay::Blank(int columns, int rows) {
  const COORD origin = screen_.Origin();
  for (int row = 0; row < rows; ++row) {
    DWORD written = 0;
    const COORD at{origin.X, static_cast<SHORT>(origin.Y + row)};
    FillConsoleOutputCharacterW(screen_.Output(), L' ', static_cast<DWORD>(columns), at, &written);
    FillConsoleOutputAttribute(screen_.Output(), 0x07, static_cast<DWORD>(columns), at, &written);
  }
}

}  // namespace cairnmill

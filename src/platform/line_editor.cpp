#include "platform/line_editor.h"

namespace cairnmill {

namespace {

struct EditedLine {
  std::string text;
  size_t cursor = 0;  // index into text, 0 to text.size()
};

bool IsPrintable(uint8_t c) {
  return c >= 32 && c <= 126;
}

// Applies one key; returns false for a key the editor does not use.
bool Edit(EditedLine& line, Key key, size_t longest) {
  if (!key.extended) {
    if (key.code == ascii::kBackspace) {
      if (line.cursor == 0) return false;
      line.text.erase(--line.cursor, 1);
      return true;
    }
    if (!IsPrintable(key.code) || line.text.size() >= longest) return false;
    line.text.insert(line.cursor++, 1, static_cast<char>(key.code));
    return true;
  }
  switch (key.code) {
    case scan::kDelete:
      if (line.cursor < line.text.size()) line.text.erase(line.cursor, 1);
      return true;
    case scan::kLeft:
      if (line.cursor > 0) --line.cursor;
      return true;
    case scan::kRight:
      if (line.cursor < line.text.size()) ++line.cursor;
      return true;
    case scan::kHome:
      line.cursor = 0;
      return true;
    case scan::kEnd:
      line.cursor = line.text.size();
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string ReadEditedLine(Console& console, Keyboard& keyboard, size_t longest) {
  const int row = console.CursorRow();
  const int column = console.CursorColumn();
  EditedLine line;
  size_t shown = 0;  // how many cells the echo covers, so a shorter text blanks the rest
  for (;;) {
    const Key key = WaitKey(keyboard);
    if (key.Is(ascii::kEnter)) return line.text;
    if (!Edit(line, key, longest)) continue;
    std::string echo = line.text;
    if (echo.size() < shown) echo.resize(shown, ' ');
    shown = line.text.size();
    console.WriteAt(row, column, echo);
    console.MoveCursor(row, column + static_cast<int>(line.cursor));
  }
}

}  // namespace cairnmill

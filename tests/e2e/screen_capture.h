// The screen a test reads back from tmux: capture-pane's text with its colours, parsed
// into cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cairnmill::e2e {

// One cell as tmux shows it. Colours are PC colour numbers 0-15 (mapped back from the
// terminal's ANSI colours), or -1 for the terminal's default or any other colour.
struct ScreenCell {
  char32_t character = U' ';
  int foreground = -1;
  int background = -1;
  bool bold = false;
};

class Screen {
 public:
  Screen(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Rows and columns 1-based, as the tool's screen tables write them.
  const ScreenCell& At(int row, int column) const;
  ScreenCell& At(int row, int column);
  // The characters of a row (UTF-8), from a column on.
  std::string RowText(int row, int column = 1, int length = -1) const;
  bool Contains(std::string_view utf8) const;

 private:
  int columns_;
  int rows_;
  std::vector<ScreenCell> cells_;
};

// Reads the output of "capture-pane -p -e -N" into cells: UTF-8 text with SGR colour
// sequences (30-37, 90-97, 38;5;n and their backgrounds, bold, reverse).
Screen ParseCapture(std::string_view captured, int columns, int rows);

}  // namespace cairnmill::e2e

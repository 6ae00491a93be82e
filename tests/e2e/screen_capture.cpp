#include "e2e/screen_capture.h"

#include <stdexcept>
#include <vector>

namespace cairnmill::e2e {
namespace {

// The PC colour of an ANSI colour: ANSI puts red at 1 and blue at 4, the PC the other way.
int PcColour(int ansi) {
  static constexpr int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  if (ansi < 0 || ansi > 15) return -1;
  return kPcOfAnsi[ansi & 7] + (ansi & 8);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// One UTF-8 character from text[i], advancing i; U+FFFD for a broken one.
char32_t NextUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (more == 0) return 0xFFFD;
  char32_t c = lead & (0x3F >> more);
  while (more-- > 0) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return c;
}

struct Pen {
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
};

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
      pen = Pen{};
    } else if (p == 1) {
      pen.bold = true;
    } else if (p == 22) {
      pen.bold = false;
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
      if (i + 2 < n.size() && n[i + 1] == 5) {
        colour = PcColour(n[i + 2]);
        i += 2;
      } else if (i + 4 < n.size() && n[i + 1] == 2) {
        i += 4;  // a true colour is none of the PC's
      }
      (p == 38 ? pen.foreground : pen.background) = colour;
    }
  }
}

}  // namespace

Screen::Screen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

const ScreenCell& Screen::At(int row, int column) const {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) {
    throw std::out_of_range("cell outside the screen");
  }
  return cells_[static_cast<size_t>((row - 1) * columns_ + (column - 1))];
}

ScreenCell& Screen::At(int row, int column) {
  return const_cast<ScreenCell&>(static_cast<const Screen&>(*this).At(row, column));
}

std::string Screen::RowText(int row, int column, int length) const {
  const int last = length < 0 ? columns_ : std::min(columns_, column + length - 1);
  std::string text;
  for (int c = column; c <= last; ++c) AppendUtf8(text, At(row, c).character);
  return text;
}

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
        if (end < captured.size() && captured[end] == 'm') {
          ApplySgr(pen, captured.substr(i + 2, end - i - 2));
        }
        i = end + 1;
      } else {
        i += 2;  // another escape (a character set choice): nothing to show
      }
      continue;
    }
    if (c == '\n') {
      ++row;
      column = 1;
      ++i;
      continue;
    }
    const char32_t character = NextUtf8(captured, i);
    if (row <= rows && column <= columns) {
      ScreenCell& cell = screen.At(row, column);
      cell.character = character;
      cell.foreground = pen.reverse ? pen.background : pen.foreground;
      cell.background = pen.reverse ? pen.foreground : pen.background;
      cell.bold = pen.bold;
    }
    ++column;
  }
  return screen;
}

}  // namespace cairnmill::e2e

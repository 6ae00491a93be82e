// The virtual PC text screen: 80 x 25 cells of code page 437 characters with colour
// attributes, one current colour pair and one cursor. Everything the tool draws goes
// here; a display backend shows this buffer, and tests read it back cell by cell.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cairnmill {

// How a cell shows on a terminal without colour, by the part its colours play on the
// screen: bits that the screens set with their colours and the terminal shows.
namespace mono {
inline constexpr uint8_t kPlain = 0;
inline constexpr uint8_t kBold = 1;
inline constexpr uint8_t kUnderline = 2;
inline constexpr uint8_t kReverse = 4;
}  // namespace mono

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;  // background * 16 + foreground
  uint8_t monoLook = mono::kPlain;
};

class Console {
 public:
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;

  Console();

  // 80 x 25 colour text mode: colours 7 on 0, cursor shown at (1, 1), screen cleared.
  void SetTextMode();
  // Fills every cell with a blank in the current colours and homes the cursor.
  void Clear();

  // Colours and the look without colour of what is written next. Changing only the
  // foreground or the background keeps the look.
  void SetColors(int foreground, int background, uint8_t monoLook = mono::kPlain);
  void SetForeground(int foreground);
  void SetBackground(int background);
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }
  uint8_t MonoLook() const { return monoLook_; }
  void SetBorder(int colour) {
    border_ = colour;
    ++version_;
  }
  int Border() const { return border_; }

  // Rows and columns are 1-based, (row, column) as the screen tables write them.
  void MoveCursor(int row, int column);
  void SetCursorVisible(bool visible);
  void Locate(int row, int column, bool visible) {
    MoveCursor(row, column);
    SetCursorVisible(visible);
  }
  int CursorRow() const { return cursorRow_; }
  int CursorColumn() const { return cursorColumn_; }
  bool CursorVisible() const { return cursorVisible_; }

  // Writes code page 437 bytes at the cursor in the current colours; the cursor moves
  // on, wrapping to the next row after column 80. Cells below row 25 are dropped.
  void Write(std::string_view text);
  void WriteAt(int row, int column, std::string_view text) {
    MoveCursor(row, column);
    Write(text);
  }
  // Moves the cursor to column 1 of the next row.
  void NewLine();

  uint8_t CharAt(int row, int column) const { return CellAt(row, column).character; }
  uint8_t AttrAt(int row, int column) const { return CellAt(row, column).attribute; }
  const Cell& CellAt(int row, int column) const;
  // The characters of a row from a column on, as the cells hold them.
  std::string TextAt(int row, int column, int length) const;

  static bool OnScreen(int row, int column) {
    return row >= 1 && row <= kRows && column >= 1 && column <= kColumns;
  }

  // Grows whenever a cell, the cursor or the border changes, so a display can tell
  // whether it has anything new to show.
  uint64_t Version() const { return version_; }

 private:
  std::array<Cell, kColumns * kRows> cells_{};
  int foreground_ = 7;
  int background_ = 0;
  uint8_t monoLook_ = mono::kPlain;
  int border_ = 0;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  bool cursorVisible_ = true;
  uint64_t version_ = 0;
};

// Code page 437 characters the screens use, by their code.
namespace cp437 {
inline constexpr char kRightTriangle = '\x10';      // ►
inline constexpr char kLeftTriangle = '\x11';       // ◄
inline constexpr char kDownArrow = '\x19';          // ↓
inline constexpr char kRightArrow = '\x1A';         // →
inline constexpr char kLightShade = '\xB0';         // ░
inline constexpr char kMediumShade = '\xB1';        // ▒
inline constexpr char kVertical = '\xB3';           // │
inline constexpr char kTopRight = '\xBF';           // ┐
inline constexpr char kBottomLeft = '\xC0';         // └
inline constexpr char kHorizontal = '\xC4';         // ─
inline constexpr char kBottomRight = '\xD9';        // ┘
inline constexpr char kTopLeft = '\xDA';            // ┌
inline constexpr char kDoubleVertical = '\xBA';     // ║
inline constexpr char kDoubleTopRight = '\xBB';     // ╗
inline constexpr char kDoubleBottomRight = '\xBC';  // ╝
inline constexpr char kDoubleBottomLeft = '\xC8';   // ╚
inline constexpr char kDoubleTopLeft = '\xC9';      // ╔
inline constexpr char kDoubleHorizontal = '\xCD';   // ═
inline constexpr char kLowerHalfBlock = '\xDC';     // ▄
}  // namespace cp437

}  // namespace cairnmill

/*
 * Draws framed windows with shadows on a character console and copies screen rectangles to and
 * from a save buffer. DrawWindow blanks the inside, then draws the frame, the title over its top
 * edge and last the shadow. To bring back what a window covers, SaveRegion has to run before the
 * window is drawn and RestoreRegion after, over the same rectangle.
 */
#include "screen/text_window.h"

#include <string>

#include "screen/palette.h"

namespace cairnmill {

namespace {

// The column nearest to left + width / 2 - length / 2, a half going to the even neighbour.
int TitleColumn(int left, int width, int length) {
  // Twice the wanted column, so that a half shows as an odd number.
  const int twice = 2 * left + width - length;
  // Rounds down below zero too, where plain division would go toward zero: -3 gives -2.
  const int lower = twice >= 0 ? twice / 2 : -((-twice + 1) / 2);
  if (twice % 2 == 0) return lower;
  // For left 10, width 21 and a title of 6, twice is 35 and lower 17, so the title starts at 18.
  return lower % 2 == 0 ? lower : lower + 1;
}

}  // namespace

void DarkenCells(Console& console, int row, int column, int count) {
  console.WriteAt(row, column, console.TextAt(row, column, count));
}

void DrawFrame(Console& console, int left, int top, int right, int bottom) {
  for (int c = left + 1; c <= right - 1; ++c) {
    console.WriteAt(top, c, std::string(1, cp437::kDoubleHorizontal));
    console.WriteAt(bottom, c, std::string(1, cp437::kDoubleHorizontal));
  }
  for (int r = top + 1; r <= bottom - 1; ++r) {
    console.WriteAt(r, left, std::string(1, cp437::kDoubleVertical));
    console.WriteAt(r, right, std::string(1, cp437::kDoubleVertical));
  }
  console.WriteAt(top, left, std::string(1, cp437::kDoubleTopLeft));
  console.WriteAt(bottom, left, std::string(1, cp437::kDoubleBottomLeft));
  console.WriteAt(top, right, std::string(1, cp437::kDoubleTopRight));
  console.WriteAt(bottom, right, std::string(1, cp437::kDoubleBottomRight));
}

void DrawWindow(Console& console, int left, int top, int width, int height,
                std::string_view title) {
  for (int c = left + 1; c <= left + width - 1; ++c) {
    for (int r = top + 1; r <= top + height - 1; ++r) {
      console.Locate(r, c, false);
      console.Write(" ");
    }
  }
  DrawFrame(console, left, top, left + width, top + height);
  console.WriteAt(top, TitleColumn(left, width, static_cast<int>(title.size())), title);

  // The frame and title needed the caller's colours, so the switch waits until here. With left 10,
  // top 5, width 20 and height 4, the shadow takes columns 12 to 32 of row 10, and columns 31 and
  // 32 of rows 6 to 9.
  UseColours(console, palette::kShadow);
  for (int c = left + 2; c <= left + width + 2; ++c) DarkenCells(console, top + height + 1, c, 1);
  for (int r = top + 1; r <= top + height; ++r) DarkenCells(console, r, left + width + 1, 2);
}

// To undo a DrawWindow the rectangle must take in the shadow, out to column left + width + 2 and
// row top + height + 1.
void SaveRegion(const Console& console, ScreenSaveBuffer& buffer, int left, int top, int right,
                int bottom) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (!Console::OnScreen(r, c)) continue;  // the save buffer holds screen cells only
      const Cell& cell = console.CellAt(r, c);
      // At takes the column first, unlike CellAt. An attribute of 30 is kept as background 1 and
      // foreground 14.
      buffer.At(c, r) = SavedCell{cell.character, static_cast<int16_t>(cell.attribute / 16),
                                  static_cast<int16_t>(cell.attribute % 16), cell.monoLook};
    }
  }
}

void RestoreRegion(Console& console, const ScreenSaveBuffer& buffer, int left, int top, int right,
                   int bottom) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (!Console::OnScreen(r, c)) continue;  // the save buffer holds screen cells only
      const SavedCell& saved = buffer.At(c, r);
      // The colours change with each cell and are not put back at the end, so a caller sets its
      // own before drawing on.
      console.SetColors(saved.foreground, saved.background, saved.monoLook);
      console.WriteAt(r, c, std::string(1, static_cast<char>(saved.character)));
    }
  }
}

}  // namespace cairnmill

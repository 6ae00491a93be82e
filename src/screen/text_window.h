// Double-line frames, titled windows with shadows, and saving and restoring screen
// rectangles: the primitives every screen of the tool is drawn with.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/console.h"

namespace cairnmill {

// A rectangle of screen cells, both corners included.
struct ScreenRect {
  int left, top, right, bottom;
};

// One saved copy of every screen cell, kept at the cell's own column and row.
struct SavedCell {
  uint8_t character = 0;
  int16_t background = 0;
  int16_t foreground = 0;
  uint8_t monoLook = mono::kPlain;
};

class ScreenSaveBuffer {
 public:
  SavedCell& At(int column, int row) { return cells_[row][column]; }
  const SavedCell& At(int column, int row) const { return cells_[row][column]; }

 private:
  // Indexed row 0-25 and column 0-80; row 0 and column 0 are never used.
  std::array<std::array<SavedCell, Console::kColumns + 1>, Console::kRows + 1> cells_;
};

// Writes cells' own characters back in the current colours: how a shadow darkens.
void DarkenCells(Console& console, int row, int column, int count);
void DrawFrame(Console& console, int left, int top, int right, int bottom);
// Frame at columns left..left+width and rows top..top+height, blank interior and title in
// the caller's colours, shadow below and to the right. Leaves colours 8 on 0.
void DrawWindow(Console& console, int left, int top, int width, int height, std::string_view title);
void SaveRegion(const Console& console, ScreenSaveBuffer& buffer, int left, int top, int right,
                int bottom);
void RestoreRegion(Console& console, const ScreenSaveBuffer& buffer, int left, int top, int right,
                   int bottom);
inline void SaveRegion(const Console& console, ScreenSaveBuffer& buffer, const ScreenRect& r) {
  SaveRegion(console, buffer, r.left, r.top, r.right, r.bottom);
}
inline void RestoreRegion(Console& console, const ScreenSaveBuffer& buffer, const ScreenRect& r) {
  RestoreRegion(console, buffer, r.left, r.top, r.right, r.bottom);
}

}  // namespace cairnmill

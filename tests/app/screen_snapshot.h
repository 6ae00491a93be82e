// Whole-screen pictures for the menu tests: the resting main screen for a state, and a
// cell-by-cell comparison that names the cells that differ.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "support/headless.h"

namespace cairnmill {

struct ScreenSnapshot {
  std::array<std::array<Cell, 81>, 26> cells{};  // [row][column], 1-based

  static ScreenSnapshot Of(const Console& console) {
    ScreenSnapshot s;
    for (int r = 1; r <= 25; ++r) {
      for (int c = 1; c <= 80; ++c) s.cells[r][c] = console.CellAt(r, c);
    }
    return s;
  }
  void Put(int row, int column, const std::string& text, uint8_t attribute) {
    for (size_t i = 0; i < text.size(); ++i) {
      cells[row][column + i] = Cell{static_cast<uint8_t>(text[i]), attribute};
    }
  }
  void Paint(int row, int column, int count, uint8_t attribute) {
    for (int c = column; c < column + count; ++c) cells[row][c].attribute = attribute;
  }
};

// The screen the main loop shows at rest for this state, with the clock at its time.
inline ScreenSnapshot RestingScreen(const AppState& original, const std::string& time) {
  HeadlessPlatform p;
  p.clock.Set(time);
  AppState state = original;
  ScreenSnapshot snapshot;
  p.keyboard.Then([&] { snapshot = ScreenSnapshot::Of(p.console); });
  try {
    RunTool(state, p.platform);
  } catch (const ScriptEnded&) {
  }
  return snapshot;
}

inline testing::AssertionResult SameScreen(const ScreenSnapshot& expected, const Console& console) {
  std::ostringstream differences;
  int count = 0;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const Cell want = expected.cells[r][c];
      const Cell got = console.CellAt(r, c);
      if (want.character == got.character && want.attribute == got.attribute) continue;
      if (++count <= 12) {
        differences << "\n  (" << r << "," << c << ") expected char " << int(want.character)
                    << " attr 0x" << std::hex << int(want.attribute) << ", got char " << std::dec
                    << int(got.character) << " attr 0x" << std::hex << int(got.attribute)
                    << std::dec;
      }
    }
  }
  if (count == 0) return testing::AssertionSuccess();
  return testing::AssertionFailure() << count << " cells differ:" << differences.str();
}

}  // namespace cairnmill

// Shows the console buffer at the top-left of the terminal. The terminal is written only
// when the buffer changed or the terminal was resized, and during long work at most about
// 30 times a second. A terminal smaller than the screen shows one line saying so.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>

#include "platform/console.h"
#include "platform/services.h"
#include "platform/terminal/terminal_screen.h"

namespace cairnmill {

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(Console& console, TerminalScreen& screen);

  void Present() override;
  void PresentIfDue() override;
  // Whether the terminal is too small to show the screen (as of the last Present).
  bool TooSmall() const { return tooSmall_; }

 private:
  void DrawConsole();
  void DrawTooSmallNotice();
  // The colour pair and attributes that show a cell's attribute, allocated on first use.
  int PairOf(uint8_t attribute);

  Console& console_;
  TerminalScreen& screen_;
  std::array<wchar_t, 256> glyphs_{};
  std::array<int, 256> pairOfAttribute_{};
  std::array<int, 256> pairOfColours_{};  // by ANSI foreground * 16 + background
  int nextPair_ = 1;
  bool usePairZero_ = false;
  uint64_t shownVersion_ = 0;
  bool shownOnce_ = false;
  bool tooSmall_ = false;
  bool cursorShown_ = true;
  bool cursorKnown_ = false;
  std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace cairnmill

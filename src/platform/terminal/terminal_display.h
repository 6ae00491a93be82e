// Shows the console buffer at the top-left of the terminal, each frame in one write. The
// terminal is written only when the buffer changed or the terminal was resized, and during
// long work at most about 30 times a second; a burst of resizes (a drag) is shown once it
// is over and about once a second while it lasts, every resize of the terminal is drawn
// afresh, and a SIGWINCH sent by a process that changes nothing writes nothing. A terminal
// smaller than the screen shows a notice saying so.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/console.h"
#include "platform/services.h"
#include "platform/terminal/colour_map.h"
#include "platform/terminal/glyph_map.h"
#include "platform/terminal/terminal_screen.h"

namespace cairnmill {

class TerminalDisplay : public Display {
 public:
  TerminalDisplay(Console& console, TerminalScreen& screen);

  void Present() override;
  void PresentIfDue() override;
  // Whether the terminal is too small to show the screen (as of the last Present).
  bool TooSmall() const { return tooSmall_; }
  // How long until a Present that is waiting (for a burst of resizes to end) is due.
  std::optional<std::chrono::milliseconds> UntilDue() const;

 private:
  // Acts on a SIGCONT or SIGWINCH that arrived since the last Present.
  void NoteSignals();
  // Whether no resize is waiting for its burst to end; applies the new size once it has.
  bool ResizeSettled();
  // When the waiting burst of resizes is shown.
  std::chrono::steady_clock::time_point ResizeDue() const;
  void DrawConsole();
  void DrawTooSmallNotice();
  void ShowCursor(bool shown);
  void PlaceCursor();
  // The colour pair that shows a cell's attribute, allocated on first use.
  int PairOf(uint8_t attribute);

  Console& console_;
  TerminalScreen& screen_;
  std::array<Glyph, 256> glyphs_;
  std::array<TerminalColours, 256> looks_{};
  std::array<int, 256> pairOfAttribute_{};
  int nextPair_ = 1;
  bool usePairZero_ = false;
  uint64_t shownVersion_ = 0;
  bool shownOnce_ = false;
  bool repaintAll_ = false;
  bool tooSmall_ = false;
  bool cursorShown_ = true;
  bool cursorKnown_ = false;
  bool resizePending_ = false;
  bool burstChangedSize_ = false;
  bool burstFromTerminal_ = false;
  std::chrono::steady_clock::time_point firstResize_{};
  std::chrono::steady_clock::time_point lastResize_{};
  std::chrono::steady_clock::time_point lastPresent_{};
  std::chrono::steady_clock::time_point lastResizeFrame_{};
};

}  // namespace cairnmill

// Shows the console buffer at the top-left of the Windows console's window, each frame in
// one WriteConsoleOutputW: code page 437 as the Unicode characters that look the same,
// and the attribute byte as it stands (the console's colour bits are the PC's). Written
// only when the buffer changed or the window was resized, during long work at most about
// 30 times a second. A window smaller than the screen shows a notice saying so.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>

#include "platform/console.h"
#include "platform/services.h"
#include "platform/terminal/console_screen.h"

namespace cairnmill {

class ConsoleDisplay : public Display {
 public:
  ConsoleDisplay(Console& console, ConsoleScreen& screen) : console_(console), screen_(screen) {}

  void Present() override;
  void PresentIfDue() override;
  // The window changed size: the next Present draws everything afresh.
  void NoteResize() { repaintAll_ = true; }
  bool TooSmall() const { return tooSmall_; }

 private:
  void DrawConsole();
  void DrawTooSmallNotice(int columns, int rows);
  void Blank(int columns, int rows);

  Console& console_;
  ConsoleScreen& screen_;
  uint64_t shownVersion_ = 0;
  bool shownOnce_ = false;
  bool repaintAll_ = true;
  bool tooSmall_ = false;
  std::chrono::steady_clock::time_point lastPresent_{};
};

}  // namespace cairnmill

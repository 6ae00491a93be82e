// The keyboard of the Windows console: key events read with ReadConsoleInputW, turned
// into the PC's key characters. A wait shows the screen first and then sleeps until an
// event, an ending event (Ctrl+C, the console closed) or the timeout; a resize is told
// to the display, and an ending event ends the tool.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/keyboard.h"
#include "platform/terminal/console_display.h"
#include "platform/terminal/console_process.h"
#include "platform/terminal/console_screen.h"

namespace cairnmill {

class ConsoleKeyboard : public Keyboard {
 public:
  ConsoleKeyboard(ConsoleScreen& screen, ConsoleDisplay& display, ConsoleProcess& process)
      : screen_(screen), display_(display), process_(process) {}

  // While the window is too small to show the screen, a timeout (but a zero one) waits on
  // until the screen shows again: nothing drawn meanwhile could be seen.
  bool WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;
  std::optional<uint8_t> TakeChar() override;

 private:
  // Reads the events waiting now. Keys typed while the screen cannot be seen are dropped,
  // but Alt+X, which the notice names as the way out.
  void ReadEvents();
  void EndIfSignalled();

  ConsoleScreen& screen_;
  ConsoleDisplay& display_;
  ConsoleProcess& process_;
  std::deque<uint8_t> waiting_;
};

}  // namespace cairnmill

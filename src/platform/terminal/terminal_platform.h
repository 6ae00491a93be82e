// Everything one run of the tool needs on the real terminal, taken over on construction
// and handed back when the object goes (or when the tool ends through its Process).
#pragma once

#include <string>

#include "platform/console.h"
#include "platform/services.h"
#include "platform/terminal/system_clock.h"
#include "platform/terminal/terminal_bell.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_keyboard.h"
#include "platform/terminal/terminal_process.h"
#include "platform/terminal/terminal_screen.h"

namespace cairnmill {

class TerminalPlatform {
 public:
  // Throws std::runtime_error when the terminal cannot be used.
  TerminalPlatform();
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  Console console_;
  TerminalScreen screen_;
  TerminalDisplay display_;
  TerminalProcess process_;
  TerminalKeyboard keyboard_;
  SystemClock clock_;
  TerminalBell bell_;
  Platform platform_;
};

// Whether standard input and standard output are both terminals.
bool StandardStreamsAreTerminals();

}  // namespace cairnmill

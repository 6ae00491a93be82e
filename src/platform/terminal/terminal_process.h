// The end of the process on the real terminal: the terminal is handed back first.
#pragma once

#include "platform/services.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_screen.h"

namespace cairnmill {

class TerminalProcess : public Process {
 public:
  TerminalProcess(TerminalScreen& screen, TerminalDisplay& display)
      : screen_(screen), display_(display) {}

  // Shows the screen as the tool left it (cleared, on the way out) before handing the
  // terminal back: a terminal without an alternate screen keeps what it last showed.
  [[noreturn]] void Exit(int status) override;
  // Ends the tool as the signal would have, once the terminal is handed back, so the
  // caller sees which signal ended it.
  [[noreturn]] void EndBySignal(int signal) override;
  int PendingEndingSignal() override;

 private:
  TerminalScreen& screen_;
  TerminalDisplay& display_;
};

}  // namespace cairnmill

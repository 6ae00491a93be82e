// The end of the process on the real terminal: the terminal is handed back first.
#pragma once

#include "platform/services.h"
#include "platform/terminal/terminal_screen.h"

namespace cairnmill {

class TerminalProcess : public Process {
 public:
  explicit TerminalProcess(TerminalScreen& screen) : screen_(screen) {}

  [[noreturn]] void Exit(int status) override;
  // Ends the tool as the signal would have, once the terminal is handed back, so the
  // caller sees which signal ended it.
  [[noreturn]] void EndBySignal(int signal);

 private:
  TerminalScreen& screen_;
};

}  // namespace cairnmill

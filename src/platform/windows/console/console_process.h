// The end of the process on the Windows console, the console handed back first; and the
// console's ending events (Ctrl+C, Ctrl+Break, the window closed, logoff, shutdown), told
// by its handler thread to the thread that waits for keys.
#pragma once

#include <windows.h>

#include "platform/services.h"
#include "platform/terminal/console_display.h"
#include "platform/terminal/console_screen.h"

namespace cairnmill {

class ConsoleProcess : public Process {
 public:
  ConsoleProcess(ConsoleScreen& screen, ConsoleDisplay& display);
  ~ConsoleProcess();
  ConsoleProcess(const ConsoleProcess&) = delete;
  ConsoleProcess& operator=(const ConsoleProcess&) = delete;

  [[noreturn]] void Exit(int status) override;
  // Ends the tool as Ctrl+C would have (its exit status), once the console is handed back.
  [[noreturn]] void EndBySignal(int signal) override;
  // SIGINT for Ctrl+C and Ctrl+Break, SIGHUP for the console closed, SIGTERM for logoff
  // and shutdown; 0 when none came.
  int PendingEndingSignal() override;
  // Ctrl+C read as a key (a console that hands it on as input, as wine's does in a
  // terminal): it ends the tool as the console's Ctrl+C event does.
  void NoteInterrupt();
  // Signalled when an ending event comes, so a wait for keys wakes for it.
  HANDLE EndingEvent() const { return ending_; }

 private:
  ConsoleScreen& screen_;
  ConsoleDisplay& display_;
  HANDLE ending_;
};

}  // namespace cairnmill

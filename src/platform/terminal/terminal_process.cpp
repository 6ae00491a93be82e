/*
 * Both ways out restore the screen first, then end by exit status or by signal.
 */
#include "platform/terminal/terminal_process.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/terminal/terminal_signals.h"

namespace cairnmill {

void TerminalProcess::Exit(int status) {
  display_.Present();
  screen_.Restore();
  std::exit(status);
}

int TerminalProcess::PendingEndingSignal() {
  return cairnmill::PendingEndingSignal();
}

void TerminalProcess::EndBySignal(int signal) {
  screen_.Restore();  // also puts back the handlers found at start-up
  std::fflush(nullptr);
  // Set after Restore, which would put an earlier handler back over it.
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  std::raise(signal);
  // Reached only if the raise returns: SIGINT (2) then gives 130.
  _exit(128 + signal);
}

}  // namespace cairnmill

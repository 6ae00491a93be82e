// What a command-line program needs to know about the process it runs in.
#pragma once

#include <string>

#ifndef _WIN32
#include <signal.h>
#endif

namespace cairnmill {

// The process's working directory as an absolute path; empty when it cannot be read.
std::string WorkingDirectory();
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// Holds back SIGINT, SIGTERM, SIGHUP and SIGQUIT (on Windows Ctrl+C and Ctrl+Break) while
// it lives, so that an interrupted build stops in its own order and removes its temporary
// file; a signal that came meanwhile takes effect when it ends, as it would have. A signal
// the process ignores (nohup) stays ignored.
class DeferredInterrupts {
 public:
  DeferredInterrupts();
  ~DeferredInterrupts();
  // Whether one of those signals is waiting: the build should stop.
  bool Pending() const;
  // The build is complete: the waiting signals are dropped and any later one stays held
  // back until the process exits, so that its status says the build was done.
  void HoldUntilExit();
  DeferredInterrupts(const DeferredInterrupts&) = delete;
  DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

 private:
#ifndef _WIN32
  sigset_t held_;  // the signals it holds back
#endif
  bool untilExit_ = false;
};

}  // namespace cairnmill

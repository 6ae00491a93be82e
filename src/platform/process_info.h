// What a command-line program needs to know about the process it runs in.
#pragma once

#include <signal.h>

#include <string>

namespace cairnmill {

// The process's working directory as an absolute path; empty when it cannot be read.
std::string WorkingDirectory();
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// Holds back SIGINT, SIGTERM, SIGHUP and SIGQUIT while it lives, so that an interrupted
// build stops in its own order and removes its temporary file; a signal that came
// meanwhile takes effect when it ends. A signal the process ignores (nohup) stays ignored.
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
  sigset_t held_;  // the signals it holds back
  bool untilExit_ = false;
};

}  // namespace cairnmill

// What a command-line program needs to know about the process it runs in.
#pragma once

#include <string>

namespace cairnmill {

// The process's working directory as an absolute path; empty when it cannot be read.
std::string WorkingDirectory();
bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// Holds back Ctrl+C and Ctrl+Break while it lives, so that an interrupted build stops in
// its own order and removes its temporary file; an event that came meanwhile ends the
// process when it ends, as Ctrl+C would have.
class DeferredInterrupts {
 public:
  DeferredInterrupts();
  ~DeferredInterrupts();
  // Whether one of those events is waiting: the build should stop.
  bool Pending() const;
  // The build is complete: the waiting events are dropped and any later one stays held
  // back until the process exits, so that its status says the build was done.
  void HoldUntilExit();
  DeferredInterrupts(const DeferredInterrupts&) = delete;
  DeferredInterrupts& operator=(const DeferredInterrupts&) = delete;

 private:
  bool untilExit_ = false;
};

}  // namespace cairnmill

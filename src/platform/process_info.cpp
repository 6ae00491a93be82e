#include "platform/process_info.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace cairnmill {

namespace {

// The interrupts to hold back: those the process has not been told to ignore. Linux keeps
// a blocked signal pending even when it is ignored, so holding back one that nohup (or a
// shell's background job) set to be ignored would stop the build that it meant to spare.
sigset_t InterruptSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action {};
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    sigaddset(&signals, signal);
  }
  return signals;
}

}  // namespace

std::string WorkingDirectory() {
  const std::unique_ptr<char, decltype(&free)> path(getcwd(nullptr, 0), &free);
  return path ? std::string(path.get()) : std::string();
}

bool StandardErrorIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool StandardOutputIsTerminal() {
  return isatty(STDOUT_FILENO) == 1;
}

DeferredInterrupts::DeferredInterrupts() : held_(InterruptSignals()) {
  sigprocmask(SIG_BLOCK, &held_, nullptr);
}

bool DeferredInterrupts::Pending() const {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    if (sigismember(&held_, signal) == 1 && sigismember(&pending, signal) == 1) return true;
  }
  return false;
}

void DeferredInterrupts::HoldUntilExit() {
  const timespec now{};
  while (sigtimedwait(&held_, nullptr, &now) > 0) {
  }
  untilExit_ = true;
}

DeferredInterrupts::~DeferredInterrupts() {
  if (!untilExit_) sigprocmask(SIG_UNBLOCK, &held_, nullptr);
}

}  // namespace cairnmill

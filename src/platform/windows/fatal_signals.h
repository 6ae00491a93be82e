// What an ending event must still do before the process goes: remove the temporary file
// of an output that was not finished, and end the process as the event would. On Windows
// the events are the console's (Ctrl+C, Ctrl+Break, the console closed, logoff, shutdown),
// told to a handler that runs in a thread of its own; both programs share it.
#pragma once

#include <string>

namespace cairnmill {

// Which of the ending events a guard holds back: every one, or those that come from
// outside the process (on Windows the two are the same console events).
enum class EndingSignals { kAll, kAsynchronous };

// The temporary file an ending event removes; one at a time (the build's output).
void NoteTemporaryFile(const std::string& path);
// Forgets `path` if it is the noted one (it was renamed or removed).
void ForgetTemporaryFile(const std::string& path);
// Removes the noted file.
void RemoveNotedTemporaryFile();

// Ends the process now with the status the event's default action gives.
[[noreturn]] void DieBySignal(int signal);

// Windows has no file size limit signal: nothing to do.
inline void IgnoreFileSizeLimitSignal() {}

// While it lives, an ending event waits before it acts, so that what it guards (a rename
// and the forgetting of the temporary name) is done whole or not at all. A thread started
// meanwhile takes no event either way: the handler runs in a thread of its own.
class SignalsHeldBack {
 public:
  explicit SignalsHeldBack(EndingSignals signals);
  ~SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;
};

inline EndingSignals AllSignals() {
  return EndingSignals::kAll;
}
inline EndingSignals AsynchronousEndingSignals() {
  return EndingSignals::kAsynchronous;
}

// For the batch builder: while it lives, an ending event removes the noted temporary file
// before the process goes.
class FatalSignalCleanup {
 public:
  FatalSignalCleanup();
  ~FatalSignalCleanup();
  FatalSignalCleanup(const FatalSignalCleanup&) = delete;
  FatalSignalCleanup& operator=(const FatalSignalCleanup&) = delete;
};

// The status a process ended by Ctrl+C has on Windows (STATUS_CONTROL_C_EXIT).
inline constexpr unsigned kControlCExitStatus = 0xC000013Au;

namespace ending_events {
// For the platform's own handlers: an ending event came; true when something defers it
// (DeferredInterrupts), false when the process must go now.
bool Defer();
// Waits while a SignalsHeldBack lives.
void WaitWhileHeldBack();
}  // namespace ending_events

}  // namespace cairnmill

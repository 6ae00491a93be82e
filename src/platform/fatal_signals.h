// What a fatal signal must still do before the process dies: remove the temporary file
// of an output that was not finished (on file systems where it has a name), and end the
// process as the signal would. Both programs share it. On Windows the signals are the
// console's events (Ctrl+C, Ctrl+Break, the console closed, logoff, shutdown), told to a
// handler that runs in a thread of its own.
#pragma once

#include <string>

#ifndef _WIN32
#include <signal.h>

#include <iterator>
#endif

namespace cairnmill {

#ifdef _WIN32
// Which of the console's events a guard holds back: every one, or those that come from
// outside the process (on Windows the two are the same events).
enum class EndingSignals { kAll, kAsynchronous };

// The status a process ended by Ctrl+C has on Windows (STATUS_CONTROL_C_EXIT).
inline constexpr unsigned kControlCExitStatus = 0xC000013Au;

namespace ending_events {
// For the platform's own handlers: an ending event came; true when something defers it
// (DeferredInterrupts), false when the process must go now.
bool Defer();
// Waits while a SignalsHeldBack lives.
void WaitWhileHeldBack();
}  // namespace ending_events
#else
using EndingSignals = sigset_t;

// The signals that end a process by default and that a handler can act on before it
// dies: the faults and the asynchronous ones, but not the interrupts that a build defers
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) nor SIGKILL and SIGSTOP, which cannot be caught.
inline constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,
                                        SIGSYS,  SIGTRAP,   SIGALRM, SIGUSR1, SIGUSR2,
                                        SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL};
#endif

// The temporary file a fatal signal removes; one at a time (the build's output).
void NoteTemporaryFile(const std::string& path);
// Forgets `path` if it is the noted one (it was renamed or removed).
void ForgetTemporaryFile(const std::string& path);
// Removes the noted file; async-signal-safe on POSIX.
void RemoveNotedTemporaryFile();

// Takes the signal's default action now (async-signal-safe); a signal whose default is to
// be ignored ends the process with status 128 + signal. On Windows the process ends with
// the status Ctrl+C gives it.
[[noreturn]] void DieBySignal(int signal);

// A file size limit must fail the write (EFBIG) rather than kill the process; Windows
// has no such signal.
void IgnoreFileSizeLimitSignal();

// Holds the given signals back in this thread while it lives; they are delivered when it
// ends, so that what it guards (a rename and the forgetting of the temporary name) is
// done whole or not at all. A thread started meanwhile takes none of them: on POSIX it
// inherits the mask, on Windows the handler runs in a thread of its own and waits.
class SignalsHeldBack {
 public:
  explicit SignalsHeldBack(const EndingSignals& signals);
  ~SignalsHeldBack();
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

#ifndef _WIN32
 private:
  sigset_t previous_;
#endif
};

// Every signal there is.
EndingSignals AllSignals();
// The signals that end a process from outside (a kill, the terminal, a timer), as
// opposed to the faults its own code raises.
EndingSignals AsynchronousEndingSignals();

// For the batch builder: while it lives, a fatal signal removes the noted temporary file
// before the process dies. Signals the process ignores stay ignored.
class FatalSignalCleanup {
 public:
  FatalSignalCleanup();
  ~FatalSignalCleanup();
  FatalSignalCleanup(const FatalSignalCleanup&) = delete;
  FatalSignalCleanup& operator=(const FatalSignalCleanup&) = delete;

#ifndef _WIN32
 private:
  struct sigaction previous_[std::size(kFatalSignals)];
#endif
};

}  // namespace cairnmill

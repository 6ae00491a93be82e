// What a fatal signal must still do before the process dies: remove the temporary file
// of an output that was not finished (on file systems where it has a name), and end the
// process as the signal would. Both programs share it.
#pragma once

#include <signal.h>

#include <iterator>
#include <string>

namespace cairnmill {

// The signals that end a process by default and that a handler can act on before it
// dies: the faults and the asynchronous ones, but not the interrupts that a build defers
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT) nor SIGKILL and SIGSTOP, which cannot be caught.
inline constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL,
                                        SIGSYS,  SIGTRAP,   SIGALRM, SIGUSR1, SIGUSR2,
                                        SIGPIPE, SIGVTALRM, SIGPROF, SIGXCPU, SIGPOLL};

// The temporary file a fatal signal removes; one at a time (the build's output).
void NoteTemporaryFile(const std::string& path);
// Forgets `path` if it is the noted one (it was renamed or removed).
void ForgetTemporaryFile(const std::string& path);
// Removes the noted file; async-signal-safe.
void RemoveNotedTemporaryFile();

// Takes the signal's default action now (async-signal-safe); a signal whose default is to
// be ignored ends the process with status 128 + signal.
[[noreturn]] void DieBySignal(int signal);

// A file size limit must fail the write (EFBIG) rather than kill the process.
void IgnoreFileSizeLimitSignal();

// Holds the given signals back in this thread while it lives; they are delivered when it
// ends. A thread started meanwhile inherits the mask, and so takes none of them.
class SignalsHeldBack {
 public:
  explicit SignalsHeldBack(const sigset_t& signals) {
    pthread_sigmask(SIG_BLOCK, &signals, &previous_);
  }
  ~SignalsHeldBack() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeldBack(const SignalsHeldBack&) = delete;
  SignalsHeldBack& operator=(const SignalsHeldBack&) = delete;

 private:
  sigset_t previous_;
};

// Every signal there is.
sigset_t AllSignals();
// The signals that end a process from outside (a kill, the terminal, a timer), as
// opposed to the faults its own code raises.
sigset_t AsynchronousEndingSignals();

// For the batch builder: while it lives, a fatal signal removes the noted temporary file
// before the process dies. Signals the process ignores stay ignored.
class FatalSignalCleanup {
 public:
  FatalSignalCleanup();
  ~FatalSignalCleanup();
  FatalSignalCleanup(const FatalSignalCleanup&) = delete;
  FatalSignalCleanup& operator=(const FatalSignalCleanup&) = delete;

 private:
  struct sigaction previous_[std::size(kFatalSignals)];
};

}  // namespace cairnmill

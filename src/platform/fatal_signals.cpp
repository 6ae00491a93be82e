/*
 * Removes one noted temporary file when a fatal signal arrives, then lets the process die by that
 * same signal. The path sits in static memory, set and withdrawn with signals blocked in the
 * calling thread. While a FatalSignalCleanup exists, its handler unlinks that path and ends in
 * DieBySignal; its destructor puts the earlier actions back.
 */
#include "platform/fatal_signals.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <iterator>

namespace cairnmill {

namespace {

// A signal handler can reach only what lives outside every object: the path to remove,
// changed only with every signal blocked so a handler never sees half a name.
char gTemporaryPath[PATH_MAX + 1];
volatile sig_atomic_t gHaveTemporary = 0;

void CleanUpAndDie(int signal) {
  RemoveNotedTemporaryFile();
  DieBySignal(signal);
}

}  // namespace

SignalsHeldBack::SignalsHeldBack(const EndingSignals& signals) {
  pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

SignalsHeldBack::~SignalsHeldBack() {
  // Restoring the saved mask, not unblocking, lets holds nest.
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

EndingSignals AllSignals() {
  sigset_t all;
  sigfillset(&all);
  return all;
}

void NoteTemporaryFile(const std::string& path) {
  const SignalsHeldBack blocked(AllSignals());
  if (path.size() > PATH_MAX) return;
  std::memcpy(gTemporaryPath, path.c_str(), path.size() + 1);
  gHaveTemporary = 1;
}

void ForgetTemporaryFile(const std::string& path) {
  const SignalsHeldBack blocked(AllSignals());
  // Another path leaves the note standing, since it names a different file.
  if (gHaveTemporary != 0 && path == gTemporaryPath) gHaveTemporary = 0;
}

void RemoveNotedTemporaryFile() {
  if (gHaveTemporary == 0) return;
  unlink(gTemporaryPath);
  gHaveTemporary = 0;
}

void DieBySignal(int signal) {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  sigemptyset(&defaults.sa_mask);
  sigaction(signal, &defaults, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  // A signal is blocked while its own handler runs, so without this raise would leave it pending.
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  // Reached only if raise returns; SIGINT, 2, then gives 130.
  _exit(128 + signal);
}

EndingSignals AsynchronousEndingSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                           SIGPROF, SIGXCPU, SIGPOLL}) {
    sigaddset(&signals, signal);
  }
  return signals;
}

void IgnoreFileSizeLimitSignal() {
  // A write past the limit now fails with EFBIG instead of ending the process.
  signal(SIGXFSZ, SIG_IGN);
}

FatalSignalCleanup::FatalSignalCleanup() {
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], nullptr, &previous_[i]);
    // An ignored signal stays ignored, as SIGHUP under nohup.
    if (previous_[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = CleanUpAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

FatalSignalCleanup::~FatalSignalCleanup() {
  for (size_t i = 0; i < std::size(kFatalSignals); ++i) {
    sigaction(kFatalSignals[i], &previous_[i], nullptr);
  }
}

}  // namespace cairnmill

#include "platform/terminal/terminal_signals.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>

#include "platform/fatal_signals.h"

namespace cairnmill {
namespace {

// Signal handlers can reach only what lives outside every object: these notes, and the
// reset prepared once at start-up before the handlers are armed.
volatile sig_atomic_t gEndingSignal = 0;
volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gResizedByTerminal = 0;
volatile sig_atomic_t gContinued = 0;

constexpr size_t kMaxReset = 256;
char gResetBytes[kMaxReset];
size_t gResetLength = 0;
termios gSavedModes;
bool gHaveSavedModes = false;

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Besides those and the shared fatal ones: SIGQUIT (fatal here, with a core), the resize,
// the return from a stop, and the file size limit, which is ignored so that a write past
// it fails with EFBIG instead.
constexpr int kOtherSignals[] = {SIGQUIT, SIGWINCH, SIGCONT, SIGXFSZ};
constexpr size_t kSignalCount =
    std::size(kEndingSignals) + std::size(kFatalSignals) + std::size(kOtherSignals);
struct sigaction gPrevious[kSignalCount];
int gHandled[kSignalCount];
bool gInstalled = false;

// The stop (Ctrl+Z): the bytes that hand the shell its own modes first, then whatever
// handled it before (ncurses', which leaves the screen and stops the process), then the
// bytes that take the tool's modes back once it goes on (or was never stopped: a process
// group without a shell to return to ignores a stop from the terminal).
char gStopBytes[kMaxReset];
size_t gStopLength = 0;
char gGoOnBytes[kMaxReset];
size_t gGoOnLength = 0;
struct sigaction gPreviousStop;
bool gStopInstalled = false;

// Its own loop, not full_io's: it runs in a signal handler, so it calls write(2) alone
// and touches neither errno's callers nor any state of the program's.
void WriteAll(const char* bytes, size_t length) {
  while (length > 0) {
    const ssize_t written = write(STDOUT_FILENO, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes += written;
    length -= static_cast<size_t>(written);
  }
}

void OnEndingSignal(int signal) {
  if (gEndingSignal != 0) {
    // The first one has not been acted on: the tool is stuck, end it from here.
    RemoveNotedTemporaryFile();
    EmergencyReset();
    DieBySignal(signal);
  }
  gEndingSignal = signal;
}

void OnResize(int, siginfo_t* info, void*) {
  // The kernel sends it when the terminal's size is set, even to the size it had: the
  // terminal may have cut lines off meanwhile. One sent by kill() may change nothing.
  if (info != nullptr && info->si_code == SI_KERNEL) gResizedByTerminal = 1;
  gResized = 1;
}

void OnStop(int signal, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  WriteAll(gStopBytes, gStopLength);
  if ((gPreviousStop.sa_flags & SA_SIGINFO) != 0 && gPreviousStop.sa_sigaction != nullptr) {
    gPreviousStop.sa_sigaction(signal, info, context);
  } else if (gPreviousStop.sa_handler != SIG_DFL && gPreviousStop.sa_handler != SIG_IGN) {
    gPreviousStop.sa_handler(signal);
  } else if (gPreviousStop.sa_handler == SIG_DFL) {
    // Stop as the default action would, and come back here for the next one.
    struct sigaction stopping {
    }, ours{};
    stopping.sa_handler = SIG_DFL;
    sigemptyset(&stopping.sa_mask);
    sigaction(SIGTSTP, &stopping, &ours);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
  }
  WriteAll(gGoOnBytes, gGoOnLength);
  // Whether stopped or not, the screen was left: the display takes it back as after a
  // SIGCONT (no SIGCONT comes when the kernel dropped the stop).
  gContinued = 1;
  errno = savedErrno;
}

void OnContinue(int) {
  gContinued = 1;
}

void OnFatalSignal(int signal) {
  RemoveNotedTemporaryFile();
  EmergencyReset();
  DieBySignal(signal);
}

void Install(int signal, void (*handler)(int), struct sigaction* previous) {
  struct sigaction action {};
  if (handler == nullptr) {
    action.sa_sigaction = OnResize;
    action.sa_flags = SA_SIGINFO;
  } else {
    action.sa_handler = handler;
  }
  sigemptyset(&action.sa_mask);
  // Ending signals and the resize must interrupt the wait for a key, so no SA_RESTART.
  sigaction(signal, &action, previous);
  // A fault-like signal that the caller ignores (SIGPIPE, say) stays ignored.
  if (handler == OnFatalSignal && previous->sa_handler == SIG_IGN) {
    sigaction(signal, previous, nullptr);
  }
}

void (*HandlerFor(int signal))(int) {
  if (signal == SIGWINCH) return nullptr;  // OnResize, which reads where it came from
  if (signal == SIGCONT) return OnContinue;
  if (signal == SIGXFSZ) return SIG_IGN;
  for (const int s : kEndingSignals) {
    if (s == signal) return OnEndingSignal;
  }
  return OnFatalSignal;
}

}  // namespace

void PrepareEmergencyReset(std::string_view resetSequence, const termios* savedModes) {
  gResetLength = std::min(resetSequence.size(), kMaxReset);
  std::memcpy(gResetBytes, resetSequence.data(), gResetLength);
  gHaveSavedModes = savedModes != nullptr;
  if (savedModes) gSavedModes = *savedModes;
}

void InstallSignalHandlers() {
  if (gInstalled) return;
  size_t count = 0;
  for (const int signal : kEndingSignals) gHandled[count++] = signal;
  for (const int signal : kFatalSignals) gHandled[count++] = signal;
  for (const int signal : kOtherSignals) gHandled[count++] = signal;
  for (size_t i = 0; i < kSignalCount; ++i) {
    Install(gHandled[i], HandlerFor(gHandled[i]), &gPrevious[i]);
  }
  gInstalled = true;
}

void InstallStopHandler(std::string_view bytesBeforeStop, std::string_view bytesAfterStop) {
  gStopLength = std::min(bytesBeforeStop.size(), kMaxReset);
  std::memcpy(gStopBytes, bytesBeforeStop.data(), gStopLength);
  gGoOnLength = std::min(bytesAfterStop.size(), kMaxReset);
  std::memcpy(gGoOnBytes, bytesAfterStop.data(), gGoOnLength);
  if (gStopInstalled) return;
  struct sigaction action {};
  action.sa_sigaction = OnStop;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGTSTP, &action, &gPreviousStop) != 0) return;
  if ((gPreviousStop.sa_flags & SA_SIGINFO) == 0 && gPreviousStop.sa_handler == SIG_IGN) {
    sigaction(SIGTSTP, &gPreviousStop, nullptr);  // a stop the caller ignores stays ignored
    return;
  }
  gStopInstalled = true;
}

void RemoveSignalHandlers() {
  if (gStopInstalled) {
    sigaction(SIGTSTP, &gPreviousStop, nullptr);
    gStopInstalled = false;
  }
  if (!gInstalled) return;
  for (size_t i = 0; i < kSignalCount; ++i) sigaction(gHandled[i], &gPrevious[i], nullptr);
  gInstalled = false;
}

int PendingEndingSignal() {
  return gEndingSignal;
}

ResizeNote TakeResizeNote() {
  if (gResized == 0) return ResizeNote::kNone;
  gResized = 0;
  const bool byTerminal = gResizedByTerminal != 0;
  gResizedByTerminal = 0;
  return byTerminal ? ResizeNote::kFromTerminal : ResizeNote::kAsked;
}

bool TakeContinueNote() {
  if (gContinued == 0) return false;
  gContinued = 0;
  return true;
}

bool WaitForReadable(int fd, std::optional<std::chrono::milliseconds> timeout) {
  // Block the notes' signals while looking at the notes, and let ppoll unblock them
  // atomically: a signal arriving in between still ends the sleep at once.
  sigset_t blocked, previous;
  sigemptyset(&blocked);
  for (const int s : kEndingSignals) sigaddset(&blocked, s);
  sigaddset(&blocked, SIGWINCH);
  sigaddset(&blocked, SIGCONT);
  sigprocmask(SIG_BLOCK, &blocked, &previous);
  bool readable = false;
  if (gEndingSignal == 0 && gResized == 0 && gContinued == 0) {
    pollfd input{fd, POLLIN, 0};
    timespec limit{};
    if (timeout) {
      const long long ms = std::max<long long>(0, timeout->count());
      limit.tv_sec = static_cast<time_t>(ms / 1000);
      limit.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    const int ready = ppoll(&input, 1, timeout ? &limit : nullptr, &previous);
    // A hung-up terminal reports POLLHUP or POLLERR: the read then tells what happened.
    readable = ready > 0 && (input.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return readable;
}

void EmergencyReset() {
  if (gResetLength > 0) WriteAll(gResetBytes, gResetLength);
  if (gHaveSavedModes) tcsetattr(STDIN_FILENO, TCSANOW, &gSavedModes);
}

}  // namespace cairnmill

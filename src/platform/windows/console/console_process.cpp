#include "platform/terminal/console_process.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "platform/fatal_signals.h"

namespace cairnmill {

namespace {

// The handler runs in a thread of the console's own: it only notes the event and wakes
// the waiting thread.
std::atomic<int> gPendingSignal{0};
std::atomic<HANDLE> gEndingEvent{nullptr};

int SignalOf(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      return SIGINT;
    case CTRL_CLOSE_EVENT:
      return 1;  // as SIGHUP
    default:
      return SIGTERM;
  }
}

BOOL WINAPI NoteEndingEvent(DWORD event) {
  gPendingSignal.store(SignalOf(event));
  if (const HANDLE wake = gEndingEvent.load()) SetEvent(wake);
  // The console closed, logoff or shutdown end the process once the handler returns:
  // it gives the tool its moment to hand the console back and go.
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) {
    Sleep(INFINITE);
  }
  return TRUE;
}

}  // namespace

ConsoleProcess::ConsoleProcess(ConsoleScreen& screen, ConsoleDisplay& display)
    : screen_(screen), display_(display), ending_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
  gEndingEvent.store(ending_);
  SetConsoleCtrlHandler(NoteEndingEvent, TRUE);
}

ConsoleProcess::~ConsoleProcess() {
  SetConsoleCtrlHandler(NoteEndingEvent, FALSE);
  gEndingEvent.store(nullptr);
  if (ending_) CloseHandle(ending_);
}

void ConsoleProcess::Exit(int status) {
  display_.Present();
  screen_.Restore();
  std::exit(status);
}

void ConsoleProcess::NoteInterrupt() {
  gPendingSignal.store(SIGINT);
}

int ConsoleProcess::PendingEndingSignal() {
  return gPendingSignal.load();
}

void ConsoleProcess::EndBySignal(int) {
  screen_.Restore();
  RemoveNotedTemporaryFile();
  std::fflush(nullptr);
  ExitProcess(kControlCExitStatus);
}

}  // namespace cairnmill

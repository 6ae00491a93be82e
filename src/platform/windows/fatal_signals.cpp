#include "platform/fatal_signals.h"

#include <windows.h>

#include <atomic>
#include <mutex>

#include "platform/process_info.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

// The console's handler runs in a thread of its own and may come at any time: what it
// reads lives outside every object, guarded by one lock.
std::mutex gTemporaryLock;
std::wstring gTemporaryPath;
std::atomic<int> gHeldBack{0};
std::atomic<int> gDeferring{0};
std::atomic<bool> gPending{false};
std::atomic<bool> gSwallowed{false};

BOOL WINAPI RemoveTemporaryOnEvent(DWORD event) {
  ending_events::WaitWhileHeldBack();
  // Ctrl+C and Ctrl+Break wait for the build that defers them; the console's close,
  // logoff and shutdown give the process seconds only.
  if ((event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) && ending_events::Defer()) return TRUE;
  RemoveNotedTemporaryFile();
  return FALSE;  // the default: the process ends
}

}  // namespace

namespace ending_events {

bool Defer() {
  if (gSwallowed.load()) return true;
  if (gDeferring.load() == 0) return false;
  gPending.store(true);
  return true;
}

void WaitWhileHeldBack() {
  while (gHeldBack.load() > 0) Sleep(1);
}

}  // namespace ending_events

void NoteTemporaryFile(const std::string& path) {
  const std::lock_guard lock(gTemporaryLock);
  gTemporaryPath = NativePath(path);
}

void ForgetTemporaryFile(const std::string& path) {
  const std::lock_guard lock(gTemporaryLock);
  if (gTemporaryPath == NativePath(path)) gTemporaryPath.clear();
}

void RemoveNotedTemporaryFile() {
  const std::lock_guard lock(gTemporaryLock);
  if (gTemporaryPath.empty()) return;
  DeleteFileW(gTemporaryPath.c_str());
  gTemporaryPath.clear();
}

EndingSignals AllSignals() {
  return EndingSignals::kAll;
}

EndingSignals AsynchronousEndingSignals() {
  return EndingSignals::kAsynchronous;
}

void IgnoreFileSizeLimitSignal() {}

void DieBySignal(int) {
  ExitProcess(kControlCExitStatus);
}

SignalsHeldBack::SignalsHeldBack(const EndingSignals&) {
  ++gHeldBack;
}

SignalsHeldBack::~SignalsHeldBack() {
  --gHeldBack;
}

FatalSignalCleanup::FatalSignalCleanup() {
  SetConsoleCtrlHandler(RemoveTemporaryOnEvent, TRUE);
}

FatalSignalCleanup::~FatalSignalCleanup() {
  SetConsoleCtrlHandler(RemoveTemporaryOnEvent, FALSE);
}

DeferredInterrupts::DeferredInterrupts() {
  ++gDeferring;
  SetConsoleCtrlHandler(RemoveTemporaryOnEvent, TRUE);
}

bool DeferredInterrupts::Pending() const {
  return gPending.load();
}

void DeferredInterrupts::HoldUntilExit() {
  gPending.store(false);
  gSwallowed.store(true);
  untilExit_ = true;
}

DeferredInterrupts::~DeferredInterrupts() {
  if (!untilExit_) SetConsoleCtrlHandler(RemoveTemporaryOnEvent, FALSE);
  --gDeferring;
  if (!untilExit_ && gPending.exchange(false)) {
    RemoveNotedTemporaryFile();
    DieBySignal(0);
  }
}

}  // namespace cairnmill

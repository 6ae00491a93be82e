#include "platform/terminal/terminal_keyboard.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/exit_status.h"
#include "platform/terminal/terminal_signals.h"

namespace cairnmill {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long the rest of a sequence may lag behind its introducer (ESC [, ESC O, a string) on
// a slow link; a lone Esc waits only the Esc delay.
constexpr milliseconds kSequenceDelay{150};

milliseconds Until(SteadyClock::time_point when) {
  const auto left = std::chrono::ceil<milliseconds>(when - SteadyClock::now());
  return std::max(left, milliseconds(0));
}

std::optional<milliseconds> Earlier(std::optional<milliseconds> sleep, milliseconds other) {
  return sleep ? std::min(*sleep, other) : other;
}

// Whether the keys hold Alt+X, the tool's way out.
bool HoldsAltX(const std::vector<uint8_t>& keys) {
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i] == 0 && keys[i + 1] == scan::kAltX) return true;
    if (keys[i] == 0) ++i;  // skip the scan code
  }
  return false;
}

}  // namespace

TerminalKeyboard::TerminalKeyboard(TerminalDisplay& display, TerminalProcess& process,
                                   HighBytes highBytes, milliseconds escDelay)
    : display_(display), process_(process), decoder_(highBytes), escDelay_(escDelay) {}

bool TerminalKeyboard::WaitForInput(std::optional<milliseconds> timeout) {
  const bool timed = timeout.has_value();
  const bool onlyLooking = timed && timeout->count() <= 0;
  const SteadyClock::time_point deadline = SteadyClock::now() + timeout.value_or(milliseconds(0));
  for (bool looked = false;; looked = true) {
    EndIfSignalled();
    display_.Present();
    SettleEscapeIfDue();
    const bool visible = !display_.TooSmall();
    if (visible && !waiting_.empty()) return true;

    std::optional<milliseconds> sleep;
    // While the screen cannot be seen nothing the caller would draw on time (the clock)
    // shows: the wait lasts until the screen shows again, unless it was only a look.
    if (timed && (visible || onlyLooking)) {
      sleep = Until(deadline);
      // Even a zero timeout looks at the input once.
      if (*sleep == milliseconds(0) && looked) return false;
    }
    if (decoder_.Pending()) sleep = Earlier(sleep, Until(lastByte_ + PendingDelay()));
    if (const std::optional<milliseconds> due = display_.UntilDue()) sleep = Earlier(sleep, *due);
    if (WaitForReadable(STDIN_FILENO, sleep)) ReadInput(visible);
  }
}

std::optional<uint8_t> TerminalKeyboard::TakeChar() {
  if (waiting_.empty()) {
    if (WaitForReadable(STDIN_FILENO, milliseconds(0))) ReadInput(!display_.TooSmall());
    SettleEscapeIfDue();
  }
  if (waiting_.empty()) return std::nullopt;
  const uint8_t c = waiting_.front();
  waiting_.pop_front();
  return c;
}

void TerminalKeyboard::ReadInput(bool keep) {
  char bytes[512];
  const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    // End of input or an error: the terminal has gone, as after a hang-up.
    process_.EndBySignal(SIGHUP);
  }
  lastByte_ = SteadyClock::now();
  keepPending_ = keep;
  std::vector<uint8_t> keys;
  decoder_.Feed(std::string_view(bytes, static_cast<size_t>(count)), keys);
  if (keep) {
    waiting_.insert(waiting_.end(), keys.begin(), keys.end());
  } else if (HoldsAltX(keys)) {
    // While the screen cannot be seen, Alt+X is the one key that still works: the notice
    // names it as the way out.
    process_.Exit(ExitCode(ExitStatus::kSuccess));
  }
}

void TerminalKeyboard::SettleEscapeIfDue() {
  if (!decoder_.Pending() || SteadyClock::now() - lastByte_ < PendingDelay()) return;
  std::vector<uint8_t> keys;
  decoder_.TimeoutPassed(keys);
  if (keepPending_) waiting_.insert(waiting_.end(), keys.begin(), keys.end());
}

milliseconds TerminalKeyboard::PendingDelay() const {
  return decoder_.InsideSequence() ? std::max(escDelay_, kSequenceDelay) : escDelay_;
}

void TerminalKeyboard::EndIfSignalled() {
  if (const int signal = PendingEndingSignal()) process_.EndBySignal(signal);
}

}  // namespace cairnmill

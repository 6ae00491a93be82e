// Headless twins of the platform services, for tests: an in-memory screen (the Console
// itself), a scripted keyboard, a fixed clock, a bell and a display that only count, and
// a process end that throws instead of ending the test program.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "platform/services.h"

namespace cairnmill {

// Thrown when the tool waits for a key that the script does not hold.
struct ScriptEnded : std::runtime_error {
  ScriptEnded() : std::runtime_error("the key script has ended") {}
};

// Thrown by HeadlessProcess::Exit in place of ending the process: Exit never returns, so
// the test gets control back only through an exception.
struct ProcessExited : std::runtime_error {
  explicit ProcessExited(int exitStatus)
      : std::runtime_error("the tool ended the process"), status(exitStatus) {}
  int status;
};
// Thrown by HeadlessProcess::EndBySignal in place of ending the process.
struct ProcessEndedBySignal {
  int signal;
};

class ScriptedKeyboard : public Keyboard {
 public:
  // Ordinary characters, one key each.
  ScriptedKeyboard& Type(std::string_view text);
  ScriptedKeyboard& Press(uint8_t character);
  ScriptedKeyboard& PressExtended(uint8_t scanCode);
  ScriptedKeyboard& PressAlt(char letter) { return PressExtended(AltScanCode(letter)); }
  ScriptedKeyboard& Press(Key key) {
    return key.extended ? PressExtended(key.code) : Press(key.code);
  }
  // Runs the check when the tool first looks for input at this point of the script: the
  // "check at the next wait" of every screen test. A check that never ran leaves the
  // script unfinished.
  ScriptedKeyboard& Then(std::function<void()> check);

  bool WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;
  std::optional<uint8_t> TakeChar() override;

  // Every key taken and every check run.
  bool Finished() const { return steps_.empty(); }

 private:
  void RunChecks();
  std::deque<std::variant<uint8_t, std::function<void()>>> steps_;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(std::string time = "12:34:56") : time_(std::move(time)) {}
  void Set(std::string time) { time_ = std::move(time); }
  std::string TimeOfDay() override { return time_; }
  std::chrono::milliseconds UntilNextSecond() override { return std::chrono::milliseconds(1000); }

 private:
  std::string time_;
};

class CountingBell : public Bell {
 public:
  void Beep() override { ++beeps; }
  int beeps = 0;
};

class CountingDisplay : public Display {
 public:
  void Present() override {}
  void PresentIfDue() override {
    ++dueChecks;
    if (onDueCheck) onDueCheck();
  }
  int dueChecks = 0;
  std::function<void()> onDueCheck;  // runs at each PresentIfDue (long work goes on)
};

class HeadlessProcess : public Process {
 public:
  [[noreturn]] void Exit(int status) override { throw ProcessExited(status); }
  int PendingEndingSignal() override { return pendingSignal; }
  [[noreturn]] void EndBySignal(int signal) override { throw ProcessEndedBySignal{signal}; }
  int pendingSignal = 0;  // a test sets it to play a signal arriving
};

// Everything a test needs to run a screen headless.
struct HeadlessPlatform {
  Console console;
  ScriptedKeyboard keyboard;
  FixedClock clock;
  CountingBell bell;
  CountingDisplay display;
  HeadlessProcess process;
  Platform platform;

  HeadlessPlatform() : platform{console, keyboard, clock, bell, display, process} {}
  HeadlessPlatform(const HeadlessPlatform&) = delete;
  HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

  // The characters of a row from a column on, as the screen shows them.
  std::string TextAt(int row, int column, int length) const;
};

}  // namespace cairnmill

// Everything one run of the tool needs on the Windows console, taken over on construction
// and handed back when the object goes (or when the tool ends through its Process).
#pragma once

#include "platform/console.h"
#include "platform/services.h"
#include "platform/terminal/console_display.h"
#include "platform/terminal/console_keyboard.h"
#include "platform/terminal/console_process.h"
#include "platform/terminal/console_screen.h"

namespace cairnmill {

// The local time of day from the system clock.
class SystemClock : public Clock {
 public:
  std::string TimeOfDay() override;
  std::chrono::milliseconds UntilNextSecond() override;
};

// The console's own bell.
class ConsoleBell : public Bell {
 public:
  explicit ConsoleBell(ConsoleScreen& screen) : screen_(screen) {}
  void Beep() override;

 private:
  ConsoleScreen& screen_;
};

class TerminalPlatform {
 public:
  // Throws std::runtime_error when the console cannot be used.
  TerminalPlatform();
  TerminalPlatform(const TerminalPlatform&) = delete;
  TerminalPlatform& operator=(const TerminalPlatform&) = delete;

  Platform& platform() { return platform_; }

 private:
  Console console_;
  ConsoleScreen screen_;
  ConsoleDisplay display_;
  ConsoleProcess process_;
  ConsoleKeyboard keyboard_;
  SystemClock clock_;
  ConsoleBell bell_;
  Platform platform_;
};

// Whether standard input and standard output are both the console.
bool StandardStreamsAreTerminals();

}  // namespace cairnmill

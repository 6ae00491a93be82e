// The PC services besides the screen and the keyboard: the clock, the bell, showing the
// screen, and the end of the process. Each has a real and a headless implementation.
#pragma once

#include <chrono>
#include <string>

namespace cairnmill {

class Console;
class Keyboard;

class Clock {
 public:
  virtual ~Clock() = default;
  // Local time of day as "hh:mm:ss" on the 24-hour clock.
  virtual std::string TimeOfDay() = 0;
  // How long until the time of day shows its next second.
  virtual std::chrono::milliseconds UntilNextSecond() = 0;
};

class Bell {
 public:
  virtual ~Bell() = default;
  virtual void Beep() = 0;
};

// Shows the console on the real screen. Waits for keys present it themselves; long
// work calls PresentIfDue, which shows it at most about 30 times a second.
class Display {
 public:
  virtual ~Display() = default;
  virtual void Present() = 0;
  virtual void PresentIfDue() = 0;
};

class Process {
 public:
  virtual ~Process() = default;
  // Ends the tool with the given status, handing the terminal back first.
  [[noreturn]] virtual void Exit(int status) = 0;
  // The signal that told the tool to end (SIGINT, SIGTERM, SIGHUP) and that it has not
  // acted on yet, or 0; long work asks, so that it can stop in its own order.
  virtual int PendingEndingSignal() = 0;
  // Ends the tool as the signal would have, handing the terminal back first.
  [[noreturn]] virtual void EndBySignal(int signal) = 0;
};

// The services one run of the tool works with.
struct Platform {
  Console& console;
  Keyboard& keyboard;
  Clock& clock;
  Bell& bell;
  Display& display;
  Process& process;
};

}  // namespace cairnmill

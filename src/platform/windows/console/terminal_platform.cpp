/*
 * Builds the parts of the console platform around one shared screen, and answers the time and the
 * bell.
 */
#include "platform/terminal/terminal_platform.h"

#include <windows.h>

#include <cstdio>

namespace cairnmill {

// The members are built in the order the class declares them, each after those it refers to; they
// go in reverse, so the console's handler is removed before the screen is restored.
TerminalPlatform::TerminalPlatform()
    : display_(console_, screen_),
      process_(screen_, display_),
      keyboard_(screen_, display_, process_),
      bell_(screen_),
      platform_{console_, keyboard_, clock_, bell_, display_, process_} {}

bool StandardStreamsAreTerminals() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
         GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode);
}

std::string SystemClock::TimeOfDay() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  char text[16];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
  return text;
}

// At 250 ms into a second this gives 751.
std::chrono::milliseconds SystemClock::UntilNextSecond() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  // One millisecond past the turn, so the wake-up reads the new second.
  return std::chrono::milliseconds(1000 - now.wMilliseconds + 1);
}

void ConsoleBell::Beep() {
  DWORD written = 0;
  WriteConsoleW(screen_.Output(), L"\a", 1, &written, nullptr);
}

}  // namespace cairnmill

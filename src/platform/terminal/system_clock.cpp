#include "platform/terminal/system_clock.h"

#include <time.h>

namespace cairnmill {
namespace {

timespec Now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace

SystemClock::SystemClock() {
  tzset();
}

std::string SystemClock::TimeOfDay() {
  const timespec now = Now();
  tm local{};
  localtime_r(&now.tv_sec, &local);
  char text[16];
  strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

std::chrono::milliseconds SystemClock::UntilNextSecond() {
  const timespec now = Now();
  // One millisecond past the turn, so the wake-up reads the new second.
  return std::chrono::milliseconds(1000 - now.tv_nsec / 1000000 + 1);
}

}  // namespace cairnmill

// The local time of day from the system clock.
#pragma once

#include "platform/services.h"

namespace cairnmill {

class SystemClock : public Clock {
 public:
  SystemClock();
  std::string TimeOfDay() override;
  std::chrono::milliseconds UntilNextSecond() override;
};

}  // namespace cairnmill

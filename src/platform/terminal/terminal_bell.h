// The terminal's bell.
#pragma once

#include "platform/services.h"

namespace cairnmill {

class TerminalBell : public Bell {
 public:
  void Beep() override;
};

}  // namespace cairnmill

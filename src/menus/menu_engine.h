#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "platform/services.h"

namespace cairnmill {

// The File (1) and Pwad (2) pull-down menus; on return the menu number holds the last
// menu opened. Does not return when the user chooses Exit.
void RunMenus(AppState& state, Platform& platform, int16_t& menuNumber);

}  // namespace cairnmill

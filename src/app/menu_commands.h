// What the menus' commands do to the tool's tables: one menu session from the main
// screen, its command run, and the closing step.
#pragma once

#include <cstdint>

#include "app/app_state.h"
#include "platform/services.h"

namespace cairnmill {

// Opens menu 1 (File) or 2 (Pwad); does not return when the user chooses Exit.
void RunMenuSession(AppState& state, Platform& platform, int16_t menuNumber);

}  // namespace cairnmill

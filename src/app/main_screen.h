// Start-up, the main screen with its clock, the main key loop and the one way out.
#pragma once

#include "app/app_state.h"
#include "platform/keyboard.h"
#include "platform/services.h"

namespace cairnmill {

// Paints the resting main screen on a freshly set text mode.
void PaintMainScreen(Console& console);
// Writes the clock at row 1, column 72 in 0 on 7 with the cursor hidden.
void WriteClock(Console& console, Clock& clock);
// Polls for a key, keeping the clock current, and sleeps between seconds.
Key PollKeyWithClock(Platform& platform);
// Start-up and the main loop; does not return (the tool ends through ExitProgram).
[[noreturn]] void RunTool(AppState& state, Platform& platform);
[[noreturn]] void ExitProgram(Platform& platform);

}  // namespace cairnmill

#pragma once

#include "app/app_state.h"
#include "platform/services.h"

namespace cairnmill {

// "Compiled Wad ExMy" and "Loading Wad ExMy": leave a valid episode and mission in
// state.promptEpisode and state.promptMission.
void AskTargetSlot(AppState& state, Platform& platform);
void AskSourceLevel(AppState& state, Platform& platform);
// "Compiled Wad Name": replaces state.outputWadName unless the entry is empty.
void AskOutputName(AppState& state, Platform& platform);

}  // namespace cairnmill

// The prompts of "Add a pWad..." and "Set pWad...", drawn over the settings window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/services.h"

namespace cairnmill {

// A level as the level prompts return it: episode 1-3, mission 1-9; from the map prompts
// episode 0 and the map number as the mission.
struct LevelAnswer {
  int16_t episode = 0;
  int16_t mission = 0;
  friend bool operator==(const LevelAnswer&, const LevelAnswer&) = default;
};

// "Compiled Wad ExMy" and "Loading Wad ExMy": cannot be left without a valid level.
LevelAnswer AskTargetSlot(Platform& platform);
LevelAnswer AskSourceLevel(Platform& platform);
// "Compiled Wad MAPxx" (01-32) and "Loading Wad MAPxx" (01-99): two digits, Backspace
// after the first steps back to it.
LevelAnswer AskTargetMap(Platform& platform);
LevelAnswer AskSourceMap(Platform& platform);
// "Compiled Wad Name": replaces outputWadName unless the entry is empty.
void AskOutputName(Platform& platform, std::string& outputWadName);

}  // namespace cairnmill

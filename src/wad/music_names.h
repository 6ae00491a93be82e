// The music lump the engines play for a map slot: D_ExMy for episodes 1-3, the
// Ultimate Doom's borrowed tracks for episode 4, and Doom II's fixed table for MAPxx.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cairnmill {

// "E1M1" to "E4M9", "MAP01" to "MAP32" (either case); nothing for any other name.
std::optional<std::string> MusicLumpFor(std::string_view mapName);

// The slots that play `lump` where nothing names another, in order ("E3M4", "E4M1" for
// D_E3M4); none for a lump no slot plays.
std::vector<std::string> SlotsPlaying(std::string_view lump);

}  // namespace cairnmill

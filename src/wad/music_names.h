// The music lump the engines play for a map slot: D_ExMy for episodes 1-3, the
// Ultimate Doom's borrowed tracks for episode 4, and Doom II's fixed table for MAPxx.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cairnmill {

// "E1M1" to "E4M9", "MAP01" to "MAP32" (either case); nothing for any other name.
std::optional<std::string> MusicLumpFor(std::string_view mapName);

}  // namespace cairnmill

// The two games a pack is made for: Doom (ExMy levels) and Doom II (MAPxx levels).
#pragma once

namespace cairnmill {

enum class Game { kDoom, kDoom2 };

}  // namespace cairnmill

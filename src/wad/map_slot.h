// A level's slot as the engines number it, and as map information names it: the slot
// reaches further than the levels the tools write (E10M1, MAP100).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wad/map_name.h"

namespace cairnmill {

// A map name as the engines number it: ExMy (Doom, episode and map) or MAPxx (Doom II).
struct MapSlot {
  bool doom2 = false;
  int episode = 0;  // 0 for MAPxx
  int map = 0;
  friend auto operator<=>(const MapSlot&, const MapSlot&) = default;
};
std::optional<MapSlot> ParseMapSlot(std::string_view name);  // "E1M1", "map07", ...
// The slot of a level the tools write: every MapName is one.
MapSlot SlotOf(const MapName& map);
std::string SlotName(const MapSlot& slot);  // "E1M1", "MAP07"

}  // namespace cairnmill

// The levels of a WAD as the resource work reads them: found by the level rule, in
// directory order, their map lumps read only when asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wad/map_name.h"
#include "wad/resources/level_usage.h"
#include "wad/resources/resource_check.h"
#include "wad/resources/wad_index.h"
#include "wad/source_levels.h"

namespace cairnmill::resources {

struct WadLevel {
  MapName map;
  LevelFormat format = LevelFormat::kDoom;
  std::vector<WadDirectoryEntry> lumps;  // the marker first
};

// Every level of the WAD at `wad.Path()`, in directory order. Throws WadError.
std::vector<WadLevel> LevelsOf(const WadIndex& wad);
// The last copy of `map`, the one the engines play.
const WadLevel* LastLevel(const std::vector<WadLevel>& levels, const MapName& map);
// Its SIDEDEFS, SECTORS, THINGS or TEXTMAP, and with `withLinedefs` its LINEDEFS. Throws
// WadError.
LevelLumps ReadLevelLumps(const WadIndex& wad, const WadLevel& level, bool withLinedefs = false);
// What the level names, its lumps read in blocks as a build reads them (never one of them
// whole): ReadUsage of ReadLevelLumps, in bounded memory. Throws WadError, and
// ResourceFormatError as ReadUsage does.
LevelUsage ReadLevelUsage(const WadIndex& wad, const WadLevel& level);

LevelLumps Renamed(const LevelLumps& lumps, const Renames& textures, const Renames& flats);
// "textures CMTEXA, BRICK9; flats CMFLATA; thing types 4242"
std::string DescribeMissing(const MissingResources& missing);

}  // namespace cairnmill::resources

// The levels of a WAD as the resource work reads them: found by the level rule, in
// directory order, their map lumps read only when asked for.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wad/map_name.h"
#include "wad/resources/level_usage.h"
#include "wad/resources/resource_check.h"
#include "wad/resources/wad_index.h"
#include "wad/source_levels.h"

namespace cairnmill::resources {

// Every level of the WAD at `wad.Path()`, in directory order. Throws WadError.
std::vector<SourceLevel> LevelsOf(const WadIndex& wad);
// What the level names, its lumps read in blocks as a build reads them (never one of them
// whole), in bounded memory; with `rewrite`, what it names once those renames are made in
// its map lumps, as the build writes them. Throws WadError, and ResourceFormatError as
// ReadUsage does.
LevelUsage ReadLevelUsage(const WadIndex& wad, const SourceLevel& level,
                          const LevelRewrite* rewrite = nullptr);

// The map lumps of a level that `rewrite` renames in, each by its name in the directory:
// SIDEDEFS and SECTORS of a binary level, TEXTMAP of a UDMF one. Each is read from
// `source` a block at a time as it is written, never held whole; a lump that does not fit
// its format fails with a ResourceFormatError that starts with `where`. `source` must
// outlive them.
std::map<std::string, std::shared_ptr<const LumpProducer>> RenamedLumps(
    const SourceWad& source, const SourceLevel& level, std::shared_ptr<const LevelRewrite> rewrite,
    std::string where);
// "textures CMTEXA, BRICK9; flats CMFLATA; thing types 4242"
std::string DescribeMissing(const MissingResources& missing);

}  // namespace cairnmill::resources

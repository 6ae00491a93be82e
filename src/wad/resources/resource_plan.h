// What a build with resources writes after its levels: the textures, patches, flats,
// animations, switches and music its levels need and their sources define, merged into
// one set of lumps, and the names each level's map lumps must be rewritten to where a
// clash was renamed.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wad/resources/level_usage.h"
#include "wad/resources/resource_catalog.h"
#include "wad/resources/resource_pool.h"

namespace cairnmill::resources {

struct LevelSource {
  std::string targetMap;  // the slot it fills: "E1M1", "MAP07"
  std::string sourceMap;  // its name in its source
  std::string shownSource;
  // Its source; a level of the pack's own IWAD (or of none) brings nothing, its resources
  // being the game's. A level of another IWAD (freedm's in a freedoom2 pack) brings what
  // the game lacks or holds otherwise, as a PWAD's does.
  const ResourceCatalog* catalog = nullptr;
  LevelUsage usage;        // what its map lumps name, as ReadUsage reads them
  bool ofTheGame = false;  // its source is the pack's IWAD
};

struct GameResources {
  const ResourceCatalog* catalog = nullptr;  // the IWAD, or none (--iwad not given)
  std::string shownName;
  // The pack gets a UMAPINFO, which can point a slot at a track under a name of its own:
  // a slot without a standard track, two slots sharing one, a track the source's own
  // map information names.
  bool umapinfo = false;
};

struct OutputLump {
  std::string name;
  Bytes bytes;
};

struct LevelRewrite {
  Renames textures;
  Renames flats;
  bool Empty() const { return textures.empty() && flats.empty(); }
};

struct ResourcePlan {
  std::vector<OutputLump> lumps;             // in the order they are written
  std::vector<LevelRewrite> rewrites;        // one per level, in the order given
  std::map<std::string, std::string> music;  // slot to the music lump carried for it
  // Slot to the tracks its source's map information names, each to its name in the pack.
  std::map<std::string, std::map<std::string, std::string>> namedMusic;
  // A level's track left out, as it would play in another slot too: "E4M1 (mine.wad:E4M1):
  // its music ...".
  std::vector<std::string> warnings;
};

// Throws ResourceError (a clash, textures without an IWAD, a patch found nowhere) and
// ResourceFormatError (a lump that does not fit its format). A track that would play in
// another slot too, without a UMAPINFO to name it apart, is left out and warned about.
ResourcePlan PlanResources(const std::vector<LevelSource>& levels, const GameResources& game,
                           bool renameClashes);

}  // namespace cairnmill::resources

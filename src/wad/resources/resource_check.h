// What a level needs that the game and the PWAD do not provide (for --check and
// --strict), and how much of what it uses its source defines itself (for --list).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "wad/resources/level_usage.h"
#include "wad/resources/resource_catalog.h"
#include "wad/resources/resource_plan.h"
#include "wad/thing_types.h"

namespace cairnmill::resources {

struct MissingResources {
  std::vector<std::string> textures;
  std::vector<std::string> flats;
  std::vector<int> thingTypes;
  bool Empty() const { return textures.empty() && flats.empty() && thingTypes.empty(); }
};

// The game the IWAD is: Doom II when it holds a MAPxx level.
Game GameOf(const ResourceCatalog& iwad);

// The textures and flats a game with a PWAD has, as the engines see them: a TEXTURE1 or
// TEXTURE2 of the PWAD replaces the IWAD's, the flats of both are merged.
struct ProvidedResources {
  std::set<std::string> textures;
  std::set<std::string> flats;
  Game game = Game::kDoom;
};
ProvidedResources ProvidedBy(const ResourceCatalog& pwad, const ResourceCatalog& iwad);
// The same for a PWAD about to be written with the plan's lumps.
ProvidedResources ProvidedBy(const ResourcePlan& plan, const ResourceCatalog& iwad);

MissingResources FindMissing(const LevelUsage& usage, const ProvidedResources& provided);

struct OwnResourceCounts {
  size_t textures = 0;     // used
  size_t flats = 0;        // used
  size_t ownTextures = 0;  // used and defined by the level's own WAD
  size_t ownFlats = 0;
};
OwnResourceCounts CountOwnResources(const LevelUsage& usage, const ResourceCatalog& source);

}  // namespace cairnmill::resources

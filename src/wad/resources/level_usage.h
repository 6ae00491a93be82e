// What a level draws with and what it spawns: the textures of its sidedefs, the flats of
// its sectors and the types of its things, in the Doom and Hexen binary formats and in
// UDMF's TEXTMAP; and the rewrite of those names when a clashing resource is renamed.
#pragma once

#include <map>
#include <set>
#include <span>
#include <string>

#include "wad/level_lumps.h"
#include "wad/lump_bytes.h"

namespace cairnmill::resources {

// The level model's lumps of a level (wad/level_lumps.h); those that name resources are
// its things, sidedefs, sectors and text map.
using LevelLumps = cairnmill::LevelLumps;

struct LevelUsage {
  std::set<std::string> textures;  // "-" (no texture) left out
  std::set<std::string> flats;
  std::set<int> thingTypes;   // of the things single player spawns at some skill
  bool thingsChecked = true;  // false for UDMF namespaces whose numbers are not Doom's
};

// Throws ResourceFormatError for a lump that is not a whole number of records.
LevelUsage ReadUsage(const LevelLumps& level);

using Renames = std::map<std::string, std::string>;  // old name to new, canonical names

Bytes RenameInSidedefs(std::span<const uint8_t> sidedefs, const Renames& textures);
Bytes RenameInSectors(std::span<const uint8_t> sectors, const Renames& flats);
Bytes RenameInTextmap(std::span<const uint8_t> textmap, const Renames& textures,
                      const Renames& flats);

}  // namespace cairnmill::resources

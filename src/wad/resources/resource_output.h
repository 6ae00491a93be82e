// The lumps a build with resources appends after its levels, in this order: TEXTURE1,
// TEXTURE2 (when a carried texture comes from a source's TEXTURE2) and PNAMES, each
// holding the IWAD's own entries first, so the game's own levels keep working when the
// PWAD's tables replace the IWAD's; then PP_START ... PP_END, FF_START ... FF_END,
// ANIMATED and SWITCHES (the game's own list first, for the same reason) and the music.
#pragma once

#include <string>
#include <vector>

#include "wad/resources/resource_catalog.h"
#include "wad/resources/resource_pool.h"

namespace cairnmill::resources {

struct CarriedTexture {
  TextureDefinition definition;  // under its written name, naming its patches' written names
  int table = 1;
};

struct CarriedMusic {
  std::string name;  // the lump the target slot plays
  Bytes bytes;
  std::string level;
  std::string origin;
};

struct CarriedResources {
  const std::vector<CarriedTexture>& textureDefinitions;
  const std::vector<Carried>& patches;  // content: the lump's bytes
  const std::vector<Carried>& flats;    // content: the lump's bytes
  const std::vector<Animation>& animations;
  const std::vector<SwitchPair>& switches;
  const std::vector<CarriedMusic>& music;
};

struct OutputLump;
std::vector<OutputLump> WriteResourceLumps(const CarriedResources& carried,
                                           const ResourceCatalog* iwad);

}  // namespace cairnmill::resources

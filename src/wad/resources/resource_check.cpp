#include "wad/resources/resource_check.h"

namespace cairnmill::resources {

namespace {

bool DefinesTexture(const ResourceCatalog& pwad, const ResourceCatalog& iwad,
                    const std::string& name) {
  for (int table = 1; table <= 2; ++table) {
    const ResourceCatalog& owner = pwad.HasTable(table) ? pwad : iwad;
    for (const TextureDefinition& texture : owner.Table(table)) {
      if (texture.name == name) return true;
    }
  }
  return false;
}

}  // namespace

Game GameOf(const ResourceCatalog& iwad) {
  for (const IndexedLump& lump : iwad.Wad().Lumps()) {
    if (lump.size == 0 && lump.name.size() == 5 && lump.name.starts_with("MAP")) {
      return Game::kDoom2;
    }
  }
  return Game::kDoom;
}

MissingResources FindMissing(const LevelUsage& usage, const ResourceCatalog& pwad,
                             const ResourceCatalog& iwad) {
  MissingResources missing;
  for (const std::string& name : usage.textures) {
    if (!DefinesTexture(pwad, iwad, name)) missing.textures.push_back(name);
  }
  for (const std::string& name : usage.flats) {
    if (!pwad.FlatLump(name) && !iwad.FlatLump(name)) missing.flats.push_back(name);
  }
  if (!usage.thingsChecked) return missing;
  const Game game = GameOf(iwad);
  for (const int type : usage.thingTypes) {
    if (!GameDefinesThing(game, type)) missing.thingTypes.push_back(type);
  }
  return missing;
}

OwnResourceCounts CountOwnResources(const LevelUsage& usage, const ResourceCatalog& source) {
  OwnResourceCounts counts{usage.textures.size(), usage.flats.size(), 0, 0};
  for (const std::string& name : usage.textures) {
    if (source.FindTexture(name) != nullptr) ++counts.ownTextures;
  }
  for (const std::string& name : usage.flats) {
    if (source.FlatLump(name)) ++counts.ownFlats;
  }
  return counts;
}

}  // namespace cairnmill::resources

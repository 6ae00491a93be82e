/*
 * Builds the sets of textures and flats that a level can draw on and reports what the level uses
 * beyond them. The sets come from two catalogs, or from the IWAD's catalog and a plan whose lumps
 * are parsed back from their bytes. Both ways follow one rule: a texture table replaces its
 * counterpart whole, while flats are joined. CountOwnResources needs no such sets and asks a
 * single catalog directly.
 */
#include "wad/resources/resource_check.h"

namespace cairnmill::resources {

namespace {

void AddTable(const std::vector<TextureDefinition>& table, std::set<std::string>& names) {
  for (const TextureDefinition& texture : table) names.insert(texture.name);
}

void AddFlats(const std::vector<std::string>& flats, std::set<std::string>& names) {
  names.insert(flats.begin(), flats.end());
}

}  // namespace

Game GameOf(const ResourceCatalog& iwad) {
  for (const IndexedLump& lump : iwad.Wad().Lumps()) {
    // Size and length both count: an empty MAP01 header matches, while MAPINFO fails on its
    // length.
    if (lump.size == 0 && lump.name.size() == 5 && lump.name.starts_with("MAP")) {
      return Game::kDoom2;
    }
  }
  return Game::kDoom;
}

ProvidedResources ProvidedBy(const ResourceCatalog& pwad, const ResourceCatalog& iwad) {
  ProvidedResources provided;
  for (int table = 1; table <= 2; ++table) {
    // The choice is made for each table: a PWAD with only TEXTURE1 hides the IWAD's TEXTURE1, and
    // the IWAD's TEXTURE2 still counts.
    AddTable((pwad.HasTable(table) ? pwad : iwad).Table(table), provided.textures);
  }
  AddFlats(pwad.FlatOrder(), provided.flats);
  AddFlats(iwad.FlatOrder(), provided.flats);
  provided.game = GameOf(iwad);
  return provided;
}

ProvidedResources ProvidedBy(const ResourcePlan& plan, const ResourceCatalog& iwad) {
  ProvidedResources provided;
  bool written[2] = {false, false};
  std::vector<std::string> pnames = iwad.Pnames();
  // PNAMES needs a pass of its own, because AppendTables puts it after the texture tables that
  // cannot be parsed without it. With no PNAMES in the plan, the IWAD's list stands.
  for (const OutputLump& lump : plan.lumps) {
    if (lump.name == "PNAMES") pnames = ParsePnames(lump.bytes);
  }
  bool flats = false;
  for (const OutputLump& lump : plan.lumps) {
    if (lump.name == "TEXTURE1" || lump.name == "TEXTURE2") {
      written[lump.name == "TEXTURE1" ? 0 : 1] = true;
      AddTable(ParseTextureTable(lump.bytes, pnames, lump.name), provided.textures);
    }
    // FF_END clears the flag before the insertion test below, so only FF_START has to be excluded
    // there by name.
    if (lump.name == "FF_START" || lump.name == "FF_END") flats = lump.name == "FF_START";
    if (flats && lump.name != "FF_START") provided.flats.insert(lump.name);
  }
  for (int table = 1; table <= 2; ++table) {
    if (!written[table - 1]) AddTable(iwad.Table(table), provided.textures);
  }
  AddFlats(iwad.FlatOrder(), provided.flats);
  provided.game = GameOf(iwad);
  return provided;
}

// The used names and types come from ordered sets, so each list of missing ones is sorted and free
// of duplicates.
MissingResources FindMissing(const LevelUsage& usage, const ProvidedResources& provided) {
  MissingResources missing;
  for (const std::string& name : usage.textures) {
    if (!provided.textures.contains(name)) missing.textures.push_back(name);
  }
  for (const std::string& name : usage.flats) {
    if (!provided.flats.contains(name)) missing.flats.push_back(name);
  }
  // Textures and flats are compared by now; only the thing types are skipped when their numbers
  // cannot be held against the game's.
  if (!usage.thingsChecked) return missing;
  for (const int type : usage.thingTypes) {
    if (!GameDefinesThing(provided.game, type)) missing.thingTypes.push_back(type);
  }
  return missing;
}

OwnResourceCounts CountOwnResources(const LevelUsage& usage, const ResourceCatalog& source) {
  // The values follow the order of the struct's fields, all of one type, so reordering those
  // fields would mix up the counts without a compile error.
  OwnResourceCounts counts{usage.textures.size(), usage.flats.size(), 0, 0};
  for (const std::string& name : usage.textures) {
    if (source.FindTexture(name) != nullptr) ++counts.ownTextures;
  }
  for (const std::string& name : usage.flats) {
    // Tests whether an index is present, not its value, so a flat at index 0 counts too.
    if (source.FlatLump(name)) ++counts.ownFlats;
  }
  return counts;
}

}  // namespace cairnmill::resources

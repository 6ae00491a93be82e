#include "wad/resources/resource_catalog.h"

namespace cairnmill::resources {

ResourceCatalog::ResourceCatalog(const WadIndex& wad,
                                 const std::vector<std::string>* fallbackPnames)
    : wad_(wad), directory_(ScanNamespaces(wad.Lumps())) {
  ReadTables(fallbackPnames);
  ReadAnimations();
}

void ResourceCatalog::ReadTables(const std::vector<std::string>* fallbackPnames) {
  if (const auto pnames = wad_.FindLast("PNAMES")) {
    pnames_ = ParsePnames(LumpBytes(*pnames));
  } else if (fallbackPnames != nullptr) {
    pnames_ = *fallbackPnames;
  }
  for (int table = 1; table <= 2; ++table) {
    const std::string lumpName = "TEXTURE" + std::to_string(table);
    const auto lump = wad_.FindLast(lumpName);
    if (!lump) continue;
    hasTable_[table - 1] = true;
    tables_[table - 1] = ParseTextureTable(LumpBytes(*lump), pnames_, lumpName);
    const std::vector<TextureDefinition>& textures = tables_[table - 1];
    for (size_t i = 0; i < textures.size(); ++i) {
      textureOrder_.push_back(textures[i].name);
      // The engines find the first texture of a name.
      textures_.emplace(textures[i].name, std::pair{table, i});
    }
  }
}

void ResourceCatalog::ReadAnimations() {
  if (const auto lump = wad_.FindLast("ANIMATED")) {
    hasAnimated_ = true;
    animated_ = ParseAnimated(LumpBytes(*lump));
  }
  if (const auto lump = wad_.FindLast("SWITCHES")) {
    hasSwitches_ = true;
    switches_ = ParseSwitches(LumpBytes(*lump));
  }
}

const TextureDefinition* ResourceCatalog::FindTexture(const std::string& name) const {
  const auto found = textures_.find(name);
  if (found == textures_.end()) return nullptr;
  return &tables_[found->second.first - 1][found->second.second];
}

int ResourceCatalog::TableOf(const std::string& name) const {
  const auto found = textures_.find(name);
  return found == textures_.end() ? 0 : found->second.first;
}

std::optional<size_t> ResourceCatalog::FlatLump(const std::string& name) const {
  const auto found = directory_.flats.find(name);
  if (found == directory_.flats.end()) return std::nullopt;
  return found->second;
}

std::optional<size_t> ResourceCatalog::LooseLump(const std::string& name) const {
  const auto found = directory_.loose.find(name);
  if (found == directory_.loose.end()) return std::nullopt;
  return found->second;
}

const Bytes& ResourceCatalog::LumpBytes(size_t index) const {
  auto found = cache_.find(index);
  if (found == cache_.end()) found = cache_.emplace(index, wad_.Read(index)).first;
  return found->second;
}

}  // namespace cairnmill::resources

#include "wad/resources/resource_catalog.h"

#include <algorithm>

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
      textures_.emplace_back(LookupKey(MakeLumpName(textures[i].name)), std::pair{table, i});
    }
  }
  // The engines find the first texture of a name: TEXTURE1's before TEXTURE2's.
  std::stable_sort(textures_.begin(), textures_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  textures_.erase(std::unique(textures_.begin(), textures_.end(),
                              [](const auto& a, const auto& b) { return a.first == b.first; }),
                  textures_.end());
}

const std::pair<int, size_t>* ResourceCatalog::Texture(const std::string& name) const {
  if (name.empty() || name.size() > sizeof(LumpName)) return nullptr;
  const uint64_t key = LookupKey(MakeLumpName(name));
  const auto found =
      std::lower_bound(textures_.begin(), textures_.end(), key,
                       [](const auto& texture, uint64_t k) { return texture.first < k; });
  return found == textures_.end() || found->first != key ? nullptr : &found->second;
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
  const std::pair<int, size_t>* found = Texture(name);
  return found == nullptr ? nullptr : &tables_[found->first - 1][found->second];
}

int ResourceCatalog::TableOf(const std::string& name) const {
  const std::pair<int, size_t>* found = Texture(name);
  return found == nullptr ? 0 : found->first;
}

std::optional<size_t> ResourceCatalog::FlatLump(const std::string& name) const {
  return directory_.flats.Find(name);
}

std::optional<size_t> ResourceCatalog::LooseLump(const std::string& name) const {
  return directory_.loose.Find(name);
}

const Bytes& ResourceCatalog::LumpBytes(size_t index) const {
  auto found = cache_.find(index);
  if (found == cache_.end()) found = cache_.emplace(index, wad_.Read(index)).first;
  return found->second;
}

}  // namespace cairnmill::resources

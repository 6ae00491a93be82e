/*
 * Answers lookups in one WAD by parsing its tables on demand and keeping the results. Directory,
 * Tables and Animations each fill an optional member on first use and hand out references to it,
 * and raw lump bytes go through a cache keyed by lump index. Const methods therefore write to
 * mutable members, without a lock. The catalog refers to the WadIndex and the fallback instead of
 * copying them, so both must outlive its use of them.
 */
#include "wad/resources/resource_catalog.h"

#include <algorithm>

namespace cairnmill::resources {

ResourceCatalog::ResourceCatalog(const WadIndex& wad,
                                 const std::vector<std::string>* fallbackPnames)
    : wad_(wad), fallbackPnames_(fallbackPnames) {}

// Leaves fallbackPnames_ null; Tables asks `game` for the list when it is needed.
ResourceCatalog::ResourceCatalog(const WadIndex& wad, const ResourceCatalog* game,
                                 std::string shown)
    : wad_(wad), game_(game), shown_(std::move(shown)) {}

// What `read` gives, a lump that does not fit its format named by the WAD as shown.
template <typename Read>
auto ResourceCatalog::Named(Read read) const {
  try {
    return read();
  } catch (const ResourceFormatError& error) {
    // The first constructor leaves shown_ empty, and the bare throw then passes the original
    // exception on unchanged. Errors of other types are not caught here.
    if (shown_.empty()) throw;
    throw ResourceFormatError(shown_ + ": " + error.what());
  }
}

const ResourceDirectory& ResourceCatalog::Directory() const {
  if (!directory_) directory_ = ScanNamespaces(wad_.Lumps());
  return *directory_;
}

const ResourceCatalog::TextureTables& ResourceCatalog::Tables() const {
  if (!tables_) {
    // The game's PNAMES are read outside: a lump of the game that does not fit is the
    // game's to name.
    const std::vector<std::string>* fallback = fallbackPnames_;
    // A WAD with its own PNAMES never causes the game's tables to be parsed. The pointer leads
    // into the game's stored tables, and ReadTables copies the list from it.
    if (game_ != nullptr && !wad_.FindLast("PNAMES")) fallback = &game_->Pnames();
    // The member is set only after the read succeeds, so after an exception the next call tries
    // again.
    tables_ = Named([this, fallback] { return ReadTables(fallback); });
  }
  return *tables_;
}

const ResourceCatalog::AnimationTables& ResourceCatalog::Animations() const {
  if (!animations_) animations_ = Named([this] { return ReadAnimations(); });
  return *animations_;
}

ResourceCatalog::TextureTables ResourceCatalog::ReadTables(
    const std::vector<std::string>* fallbackPnames) const {
  TextureTables read;
  // The patch names are settled before the loop because parsing either texture table needs them.
  if (const auto pnames = wad_.FindLast("PNAMES")) {
    read.pnames = ParsePnames(LumpBytes(*pnames));
  } else if (fallbackPnames != nullptr) {
    read.pnames = *fallbackPnames;
  }
  for (int table = 1; table <= 2; ++table) {
    const std::string lumpName = "TEXTURE" + std::to_string(table);
    const auto lump = wad_.FindLast(lumpName);
    if (!lump) continue;
    read.present[table - 1] = true;
    read.tables[table - 1] = ParseTextureTable(LumpBytes(*lump), read.pnames, lumpName);
    const std::vector<TextureDefinition>& textures = read.tables[table - 1];
    for (size_t i = 0; i < textures.size(); ++i) {
      // `order` keeps every definition, repeated names included, because its positions follow the
      // engines' numbering; only byName loses duplicates.
      read.order.push_back(textures[i].name);
      read.byName.emplace_back(LookupKey(MakeLumpName(textures[i].name)), std::pair{table, i});
    }
  }
  // The engines find the first texture of a name: TEXTURE1's before TEXTURE2's.
  auto& byName = read.byName;
  // The sort must be stable: entries were added table by table, and unique keeps the first of
  // equal keys. With a plain sort, TEXTURE2's entry could win.
  std::stable_sort(byName.begin(), byName.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  byName.erase(std::unique(byName.begin(), byName.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               byName.end());
  return read;
}

const std::pair<int, size_t>* ResourceCatalog::Texture(const std::string& name) const {
  // Tested before Tables() is called, so a name that cannot be in a table does not cause one to be
  // read.
  if (name.empty() || name.size() > sizeof(LumpName)) return nullptr;
  const uint64_t key = LookupKey(MakeLumpName(name));
  const auto& byName = Tables().byName;
  const auto found =
      std::lower_bound(byName.begin(), byName.end(), key,
                       [](const auto& texture, uint64_t k) { return texture.first < k; });
  // The pointer leads into tables_, which is filled once, so it stays good for the life of the
  // catalog.
  return found == byName.end() || found->first != key ? nullptr : &found->second;
}

ResourceCatalog::AnimationTables ResourceCatalog::ReadAnimations() const {
  AnimationTables read;
  if (const auto lump = wad_.FindLast("ANIMATED")) {
    read.hasAnimated = true;
    read.animated = ParseAnimated(LumpBytes(*lump));
  }
  if (const auto lump = wad_.FindLast("SWITCHES")) {
    read.hasSwitches = true;
    read.switches = ParseSwitches(LumpBytes(*lump));
  }
  return read;
}

const TextureDefinition* ResourceCatalog::FindTexture(const std::string& name) const {
  const std::pair<int, size_t>* found = Texture(name);
  // The pair holds a table number counted from 1 and a position counted from 0: {2, 5} is
  // tables[1][5].
  return found == nullptr ? nullptr : &Tables().tables[found->first - 1][found->second];
}

int ResourceCatalog::TableOf(const std::string& name) const {
  const std::pair<int, size_t>* found = Texture(name);
  return found == nullptr ? 0 : found->first;
}

std::optional<size_t> ResourceCatalog::FlatLump(const std::string& name) const {
  return Directory().flats.Find(name);
}

std::optional<size_t> ResourceCatalog::LooseLump(const std::string& name) const {
  return Directory().loose.Find(name);
}

const Bytes& ResourceCatalog::LumpBytes(size_t index) const {
  auto found = cache_.find(index);
  // Inserting into a std::map moves no existing entry, so references returned earlier survive
  // later reads. If the read throws, nothing is cached.
  if (found == cache_.end()) found = cache_.emplace(index, wad_.Read(index)).first;
  return found->second;
}

}  // namespace cairnmill::resources

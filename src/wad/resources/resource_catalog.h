// What one WAD defines: its texture tables, flats, patch lumps, animations, switches and
// music, looked up by name. Each part is read when first asked for (a build's sources are
// often IWADs, whose resources are the game's own, and a level names few textures), and
// lump contents once.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wad/resources/animations.h"
#include "wad/resources/namespaces.h"
#include "wad/resources/wad_index.h"
#include "wad/texture_tables.h"

namespace cairnmill::resources {

class ResourceCatalog {
 public:
  // `fallbackPnames`: the PNAMES a TEXTURE1 of this WAD indexes into when the WAD has
  // none of its own (the IWAD's, as in the engines). Throws ResourceFormatError and
  // WadError.
  explicit ResourceCatalog(const WadIndex& wad,
                           const std::vector<std::string>* fallbackPnames = nullptr);
  // The same with the PNAMES of `game` (the IWAD) as the fallback, read only when this
  // WAD's tables are; a lump that does not fit its format is named as `shown` in the
  // ResourceFormatError.
  ResourceCatalog(const WadIndex& wad, const ResourceCatalog* game, std::string shown);

  const WadIndex& Wad() const { return wad_; }
  // Shown in messages: the file's path.
  const std::string& Name() const { return wad_.Path(); }

  bool HasTable(int table) const { return Tables().present[table == 1 ? 0 : 1]; }
  const std::vector<TextureDefinition>& Table(int table) const {
    return Tables().tables[table == 1 ? 0 : 1];
  }
  const std::vector<std::string>& Pnames() const { return Tables().pnames; }
  // The texture of this name (TEXTURE1 before TEXTURE2, as the engines number them).
  const TextureDefinition* FindTexture(const std::string& name) const;
  int TableOf(const std::string& name) const;  // 1 or 2; 0 when not defined
  // Texture names in the engines' numbering: TEXTURE1's, then TEXTURE2's.
  const std::vector<std::string>& TextureOrder() const { return Tables().order; }

  std::optional<size_t> FlatLump(const std::string& name) const;
  const std::vector<std::string>& FlatOrder() const { return Directory().flatOrder; }
  // A patch or music lump: outside the flat and sprite namespaces.
  std::optional<size_t> LooseLump(const std::string& name) const;

  bool HasAnimated() const { return Animations().hasAnimated; }
  bool HasSwitches() const { return Animations().hasSwitches; }
  const std::vector<Animation>& Animated() const { return Animations().animated; }
  const std::vector<SwitchPair>& Switches() const { return Animations().switches; }

  const Bytes& LumpBytes(size_t index) const;

 private:
  struct TextureTables {
    std::vector<std::string> pnames;
    bool present[2] = {false, false};
    std::vector<TextureDefinition> tables[2];
    // By LookupKey of the name, sorted: the table (1 or 2) and the position in it.
    std::vector<std::pair<uint64_t, std::pair<int, size_t>>> byName;
    std::vector<std::string> order;
  };
  struct AnimationTables {
    bool hasAnimated = false;
    bool hasSwitches = false;
    std::vector<Animation> animated;
    std::vector<SwitchPair> switches;
  };

  const ResourceDirectory& Directory() const;
  const TextureTables& Tables() const;
  const AnimationTables& Animations() const;
  TextureTables ReadTables(const std::vector<std::string>* fallbackPnames) const;
  AnimationTables ReadAnimations() const;
  const std::pair<int, size_t>* Texture(const std::string& name) const;
  template <typename Read>
  auto Named(Read read) const;

  const WadIndex& wad_;
  const std::vector<std::string>* fallbackPnames_ = nullptr;
  const ResourceCatalog* game_ = nullptr;
  std::string shown_;
  mutable std::optional<ResourceDirectory> directory_;
  mutable std::optional<TextureTables> tables_;
  mutable std::optional<AnimationTables> animations_;
  mutable std::map<size_t, Bytes> cache_;
};

}  // namespace cairnmill::resources

// What one WAD defines: its texture tables, flats, patch lumps, animations, switches and
// music, looked up by name. Lump contents are read once, when first asked for.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wad/resources/animations.h"
#include "wad/resources/namespaces.h"
#include "wad/resources/texture_tables.h"
#include "wad/resources/wad_index.h"

namespace cairnmill::resources {

class ResourceCatalog {
 public:
  // `fallbackPnames`: the PNAMES a TEXTURE1 of this WAD indexes into when the WAD has
  // none of its own (the IWAD's, as in the engines). Throws ResourceFormatError and
  // WadError.
  explicit ResourceCatalog(const WadIndex& wad,
                           const std::vector<std::string>* fallbackPnames = nullptr);

  const WadIndex& Wad() const { return wad_; }
  // Shown in messages: the file's path.
  const std::string& Name() const { return wad_.Path(); }

  bool HasTable(int table) const { return hasTable_[table == 1 ? 0 : 1]; }
  const std::vector<TextureDefinition>& Table(int table) const {
    return tables_[table == 1 ? 0 : 1];
  }
  const std::vector<std::string>& Pnames() const { return pnames_; }
  // The texture of this name (TEXTURE1 before TEXTURE2, as the engines number them).
  const TextureDefinition* FindTexture(const std::string& name) const;
  int TableOf(const std::string& name) const;  // 1 or 2; 0 when not defined
  // Texture names in the engines' numbering: TEXTURE1's, then TEXTURE2's.
  const std::vector<std::string>& TextureOrder() const { return textureOrder_; }

  std::optional<size_t> FlatLump(const std::string& name) const;
  const std::vector<std::string>& FlatOrder() const { return directory_.flatOrder; }
  // A patch or music lump: outside the flat and sprite namespaces.
  std::optional<size_t> LooseLump(const std::string& name) const;

  bool HasAnimated() const { return hasAnimated_; }
  bool HasSwitches() const { return hasSwitches_; }
  const std::vector<Animation>& Animated() const { return animated_; }
  const std::vector<SwitchPair>& Switches() const { return switches_; }

  const Bytes& LumpBytes(size_t index) const;

 private:
  void ReadTables(const std::vector<std::string>* fallbackPnames);
  void ReadAnimations();

  const WadIndex& wad_;
  ResourceDirectory directory_;
  std::vector<std::string> pnames_;
  bool hasTable_[2] = {false, false};
  std::vector<TextureDefinition> tables_[2];
  // By LookupKey of the name, sorted: the table (1 or 2) and the position in it.
  std::vector<std::pair<uint64_t, std::pair<int, size_t>>> textures_;
  const std::pair<int, size_t>* Texture(const std::string& name) const;
  std::vector<std::string> textureOrder_;
  bool hasAnimated_ = false;
  bool hasSwitches_ = false;
  std::vector<Animation> animated_;
  std::vector<SwitchPair> switches_;
  mutable std::map<size_t, Bytes> cache_;
};

}  // namespace cairnmill::resources

// TEXTURE1/TEXTURE2 and PNAMES: the tables a wall texture is built from. A texture's
// patches are kept by name, not by PNAMES index, so tables of different WADs can be
// compared and merged; the index is only chosen again when a table is written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "wad/lump_bytes.h"

namespace cairnmill {

struct PatchPlacement {
  int16_t originX = 0;
  int16_t originY = 0;
  std::string patch;  // the PNAMES entry the placement names
  int16_t stepDir = 0;
  int16_t colormap = 0;

  friend bool operator==(const PatchPlacement&, const PatchPlacement&) = default;
};

struct TextureDefinition {
  std::string name;
  int32_t masked = 0;
  int16_t width = 0;
  int16_t height = 0;
  int32_t columnDirectory = 0;
  std::vector<PatchPlacement> patches;

  friend bool operator==(const TextureDefinition&, const TextureDefinition&) = default;
};

// Throws ResourceFormatError for a count or record that does not fit the lump.
std::vector<std::string> ParsePnames(std::span<const uint8_t> bytes);
// Throws ResourceFormatError, also for a placement whose patch index is not in `pnames`.
std::vector<TextureDefinition> ParseTextureTable(std::span<const uint8_t> bytes,
                                                 const std::vector<std::string>& pnames,
                                                 const std::string& lumpName);

// The PNAMES a set of written tables share: the names given first keep their indexes
// (the IWAD's, so its own tables stay valid), names met later are appended.
class PatchNames {
 public:
  explicit PatchNames(std::vector<std::string> initial = {});
  int16_t IndexOf(const std::string& name);
  const std::vector<std::string>& Names() const { return names_; }
  Bytes Encode() const;

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int16_t> indexes_;
};

Bytes EncodeTextureTable(const std::vector<TextureDefinition>& textures, PatchNames& pnames);

}  // namespace cairnmill

// What a level draws with and what it spawns: the textures of its sidedefs, the flats of
// its sectors and the types of its things, in the Doom and Hexen binary formats and in
// UDMF's TEXTMAP; and the rewrite of those names when a clashing resource is renamed.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_set>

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

class TextmapUsageReader;

// The lumps what a level names is read from.
enum class UsageLump { kSidedefs, kSectors, kThings, kTextmap };

// Reads what a level names from its lumps as their bytes come, piece by piece, so that no
// lump is held whole: a piece may end anywhere, within a record or a token.
class LevelUsageReader {
 public:
  explicit LevelUsageReader(LevelFormat format);
  ~LevelUsageReader();
  LevelUsageReader(const LevelUsageReader&) = delete;
  LevelUsageReader& operator=(const LevelUsageReader&) = delete;

  // The next bytes of `lump`. The pieces of one lump come in order and before its End;
  // the lumps come one after the other. A text map is read for a UDMF level alone, the
  // binary lumps for the others. Throws ResourceFormatError as End does, for a string or
  // comment longer than 1 MiB.
  void Read(UsageLump lump, std::span<const uint8_t> bytes);
  // Throws ResourceFormatError for a lump that is not a whole number of records, or a
  // text map that ends within a string or comment.
  void End(UsageLump lump);
  LevelUsage Take();

 private:
  void ReadRecords(UsageLump lump, std::span<const uint8_t> bytes);
  void Record(UsageLump lump, const uint8_t* record);
  void Name(std::unordered_set<uint64_t>& keys, const uint8_t* name);
  size_t RecordSize(UsageLump lump) const;

  LevelFormat format_;
  LevelUsage usage_;
  std::unique_ptr<TextmapUsageReader> textmap_;
  // A record that a piece ended within, kept until the rest of it comes.
  std::array<uint8_t, 32> partial_{};
  size_t partialSize_ = 0;
  uint64_t lumpSize_ = 0;  // of the lump being read, so far
  std::unordered_set<uint64_t> textures_;
  std::unordered_set<uint64_t> flats_;
  // A level names a few dozen resources thousands of times: the sets are asked only for
  // a name not among those seen lately (the empty name, 0, is never wanted).
  std::array<uint64_t, 64> recent_{};
};

// Throws ResourceFormatError for a lump that is not a whole number of records.
LevelUsage ReadUsage(const LevelLumps& level);

using Renames = std::map<std::string, std::string>;  // old name to new, canonical names

Bytes RenameInSidedefs(std::span<const uint8_t> sidedefs, const Renames& textures);
Bytes RenameInSectors(std::span<const uint8_t> sectors, const Renames& flats);
Bytes RenameInTextmap(std::span<const uint8_t> textmap, const Renames& textures,
                      const Renames& flats);

}  // namespace cairnmill::resources

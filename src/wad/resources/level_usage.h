// What a level draws with and what it spawns: the textures of its sidedefs, the flats of
// its sectors and the types of its things, in the Doom and Hexen binary formats and in
// UDMF's TEXTMAP; and the rewrite of those names when a clashing resource is renamed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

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

// The records of a lump that comes in pieces (a piece may end anywhere): a record a piece
// ends within is kept until the rest of it comes.
class RecordPieces {
 public:
  // Shows take(records) the whole records of the next bytes, a kept one first on its own.
  template <typename Take>
  void Add(std::span<const uint8_t> bytes, size_t size, const Take& take) {
    read_ += bytes.size();
    if (partialSize_ > 0) {
      const size_t wanted = std::min(size - partialSize_, bytes.size());
      std::copy_n(bytes.data(), wanted, partial_.data() + partialSize_);
      partialSize_ += wanted;
      bytes = bytes.subspan(wanted);
      if (partialSize_ < size) return;
      partialSize_ = 0;
      take(std::span<const uint8_t>(partial_.data(), size));
    }
    const size_t whole = bytes.size() / size * size;
    if (whole > 0) take(bytes.first(whole));
    partialSize_ = bytes.size() - whole;
    std::copy_n(bytes.data() + whole, partialSize_, partial_.data());
  }
  // The lump has ended: how many bytes it had. The next bytes start another.
  uint64_t End() {
    const uint64_t read = read_;
    read_ = 0;
    partialSize_ = 0;
    return read;
  }

 private:
  std::array<uint8_t, 32> partial_{};
  size_t partialSize_ = 0;
  uint64_t read_ = 0;  // of the lump being read, so far
};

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
  RecordPieces records_;
  std::unordered_set<uint64_t> textures_;
  std::unordered_set<uint64_t> flats_;
  // A level names a few dozen resources thousands of times: the sets are asked only for
  // a name not among those seen lately (the empty name, 0, is never wanted).
  std::array<uint64_t, 64> recent_{};
};

// Throws ResourceFormatError for a lump that is not a whole number of records.
LevelUsage ReadUsage(const LevelLumps& level);

using Renames = std::map<std::string, std::string>;  // old name to new, canonical names

// Renames looked up by a name's eight bytes as one number (LookupKey), nothing allocated
// a name: a level names its few textures and flats many thousands of times. A name of
// more than eight characters is none a WAD holds, and is never renamed.
class RenameKeys {
 public:
  explicit RenameKeys(const Renames& renames);
  // The new name of the name whose key is `key`, if it is renamed.
  const std::string* Find(uint64_t key) const;

 private:
  std::vector<std::pair<uint64_t, std::string>> renames_;  // by key
};

// Renames the textures of SIDEDEFS or the flats of SECTORS as the lump's bytes come,
// piece by piece (a piece may end anywhere, within a record too), handing each record on
// with only its named fields changed: no lump is held whole.
class RecordRenamer {
 public:
  // `lump` is kSidedefs or kSectors; `renames` are its textures or its flats.
  RecordRenamer(UsageLump lump, const Renames& renames, const LumpSink& sink);
  void Read(std::span<const uint8_t> bytes);
  // Throws ResourceFormatError for a lump that is not a whole number of records.
  void End();

 private:
  void RenameRecords(std::span<uint8_t> records) const;

  UsageLump lump_;
  size_t size_;  // of a record
  std::span<const size_t> fields_;
  RenameKeys renames_;
  const LumpSink& sink_;
  std::vector<uint8_t> block_;  // records renamed before they go on
  RecordPieces records_;
};

Bytes RenameInSidedefs(std::span<const uint8_t> sidedefs, const Renames& textures);
Bytes RenameInSectors(std::span<const uint8_t> sectors, const Renames& flats);
Bytes RenameInTextmap(std::span<const uint8_t> textmap, const Renames& textures,
                      const Renames& flats);

}  // namespace cairnmill::resources

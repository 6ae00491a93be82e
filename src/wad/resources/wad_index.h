// A WAD's whole directory in memory, with its lumps read on demand: the resource work
// looks lumps up by name and namespace, which a single pass in order cannot do. Each
// lump's name is spelled out only when the list of lumps is first asked for.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wad/lump_bytes.h"
#include "wad/source_levels.h"
#include "wad/source_wad.h"

namespace cairnmill::resources {

struct IndexedLump {
  std::string name;  // as CanonicalName gives it
  int32_t offset = 0;
  int32_t size = 0;
  LumpName raw{};  // the directory's own eight bytes, which the level rule reads
};

class WadIndex {
 public:
  // Throws WadError as a build would for this file.
  explicit WadIndex(const std::string& path);
  // A source a build has read already, with its directory kept: nothing is read again.
  // `source` outlives the index.
  explicit WadIndex(const SourceLevels& source);
  // A source read only when its lumps are first asked for (the game's IWAD, which a
  // build of IWAD levels never looks into): `open` reads it, and what it gives outlives
  // the index; `path` and `iwad` are what its header said. Throws what `open` throws.
  WadIndex(std::string path, bool iwad, std::function<const SourceLevels&()> open);

  const std::string& Path() const { return path_; }
  bool Iwad() const { return iwad_; }
  const std::vector<IndexedLump>& Lumps() const;
  // Throws WadError (kDamaged) when the lump does not lie within the file.
  Bytes Read(size_t index) const;
  Bytes ReadEntry(const WadDirectoryEntry& entry) const;
  // The last lump of this name (as CanonicalName gives it), as the engines find it.
  std::optional<size_t> FindLast(std::string_view name) const;
  // The source as the build read it (read now if it was not).
  const SourceLevels& Source() const;

 private:
  explicit WadIndex(std::unique_ptr<const SourceLevels> owned);
  void Take(const SourceLevels& source) const;
  const std::vector<WadDirectoryEntry>& Directory() const { return Source().Directory(); }

  std::unique_ptr<const SourceLevels> owned_;  // when the index read the file itself
  std::string path_;
  bool iwad_ = false;
  std::function<const SourceLevels&()> open_;
  mutable const SourceLevels* source_ = nullptr;
  mutable std::optional<std::vector<IndexedLump>> lumps_;
  // Each lump's LookupKey in directory order, made when a name is first looked up: a
  // scan of plain numbers is several times quicker than working each name's key out again.
  mutable std::optional<std::vector<uint64_t>> keys_;
};

}  // namespace cairnmill::resources

// The levels a WAD holds, as the builder would copy them: for cairnmill-build --list.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wad/level_lumps.h"
#include "wad/map_name.h"
#include "wad/source_levels.h"
#include "wad/wad_error.h"

namespace cairnmill {

struct LevelSummary {
  MapName map;
  LevelFormat format = LevelFormat::kDoom;
  int64_t lumpCount = 0;  // the lumps after the marker that a build copies
  int64_t dataSize = 0;   // the bytes a build copies, the marker's own included
  bool glNodes = false;
  int copy = 1;    // which copy of this name, in directory order
  int copies = 1;  // how many the WAD holds; a build takes the last
};

struct WadSummary {
  bool iwad = false;
  int32_t lumpCount = 0;
  std::vector<LevelSummary> levels;  // in directory order
  // The file as the summary read it, for what else a listing reads of it: a directory of
  // millions of entries is walked once.
  std::shared_ptr<const SourceLevels> source{};
};

// Reads the whole directory once, in order, into `summary`. Fails as a build of every
// level would for this file, a copied lump that does not fit in it included.
std::optional<WadFailure> SummariseWad(const std::string& path, WadSummary& summary);

}  // namespace cairnmill

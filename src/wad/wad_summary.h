// The levels a WAD holds, as the builder would copy them: for cairnmill-build --list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wad/wad_format.h"

namespace cairnmill {

struct LevelSummary {
  LevelId level;
  int64_t lumpCount = 0;  // the lumps after the marker that a build copies
  int64_t dataSize = 0;   // their bytes together
};

struct WadSummary {
  bool iwad = false;
  int32_t lumpCount = 0;
  std::vector<LevelSummary> levels;  // in directory order
};

// Reads the whole directory once, in order. Throws SourceFailure as a build would for
// this file, including a copied lump that does not fit in it.
WadSummary SummariseWad(const std::string& path);

}  // namespace cairnmill

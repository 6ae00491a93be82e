#include "wad/wad_summary.h"

#include <optional>

#include "wad/source_wad.h"

namespace cairnmill {

WadSummary SummariseWad(const std::string& path) {
  SourceWad source(path);
  WadSummary summary;
  summary.iwad = source.Header().magic[0] == 'I';
  summary.lumpCount = source.Header().lumpCount;
  // The level whose lumps are being counted; an entry that ends it may be the next
  // level's marker, so it is counted first and then looked at as a marker.
  std::optional<size_t> open;
  while (!source.AtEnd()) {
    const WadDirectoryEntry entry = source.NextEntry();
    if (open) {
      source.CheckLump(entry);
      LevelSummary& level = summary.levels[*open];
      ++level.lumpCount;
      level.dataSize += entry.lumpSize;
      if (EndsLevel(entry.lumpName)) open.reset();
    }
    if (const std::optional<LevelId> level = MarkerLevel(entry.lumpName); level && !open) {
      summary.levels.push_back(LevelSummary{*level, 0, 0});
      open = summary.levels.size() - 1;
    }
  }
  return summary;
}

}  // namespace cairnmill

/*
 * Lists a WAD's levels with their sizes and copy numbers. SummariseWad scans the file once and has
 * Summarise called for each level found; CountCopies then numbers the levels that share a name. A
 * WadError thrown on the way becomes the returned WadFailure, and `summary` is filled only after
 * the scan has succeeded.
 */
#include "wad/wad_summary.h"

#include <map>

#include "wad/source_levels.h"

namespace cairnmill {

namespace {

LevelSummary Summarise(const SourceWad& source, const SourceLevel& level) {
  if (!level.complete) {
    throw WadError(WadErrorKind::kDamaged, source.Path(),
                   "level " + level.map.Text() + " has TEXTMAP but no ENDMAP");
  }
  LevelSummary summary{level.map, level.format, 0, 0, level.glNodes, 1, 1};
  for (const LevelLump& lump : level.lumps) {
    source.CheckLump(lump.entry);
    if (lump.role != LumpRole::kMarker) ++summary.lumpCount;
    summary.dataSize += lump.entry.lumpSize;
  }
  return summary;
}

// Takes two passes, since a total is known only at the end: E1M1 found twice gets copy 1 and 2,
// then copies 2 on both.
void CountCopies(std::vector<LevelSummary>& levels) {
  std::map<MapName, int> copies;
  for (LevelSummary& level : levels) level.copy = ++copies[level.map];
  for (LevelSummary& level : levels) level.copies = copies[level.map];
}

}  // namespace

std::optional<WadFailure> SummariseWad(const std::string& path, WadSummary& summary) {
  try {
    std::vector<LevelSummary> levels;
    ScanProgress quiet;
    const std::function<void(const SourceWad&, const SourceLevel&)> each =
        [&levels](const SourceWad& wad, const SourceLevel& level) {
          levels.push_back(Summarise(wad, level));
        };
    const auto source = std::make_shared<const SourceLevels>(path, quiet, false, each);
    const WadHeader& header = source->Source().Header();
    summary = WadSummary{header.IsIwad(), header.lumpCount, std::move(levels), source};
    CountCopies(summary.levels);
    return std::nullopt;
  } catch (const WadError& error) {
    return WadFailure::Of(error);
  }
}

}  // namespace cairnmill

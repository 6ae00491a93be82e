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

void CountCopies(std::vector<LevelSummary>& levels) {
  std::map<MapName, int> copies;
  for (LevelSummary& level : levels) level.copy = ++copies[level.map];
  for (LevelSummary& level : levels) level.copies = copies[level.map];
}

}  // namespace

WadOutcome SummariseWad(const std::string& path, WadSummary& summary) {
  try {
    SourceWad source(path);
    summary = WadSummary{source.Header().IsIwad(), source.Header().lumpCount, {}};
    ScanProgress quiet;
    ScanLevels(source, quiet,
               [&](SourceLevel&& level) { summary.levels.push_back(Summarise(source, level)); });
    CountCopies(summary.levels);
    return WadOutcome{};
  } catch (const WadError& error) {
    return WadOutcome::Of(error);
  }
}

}  // namespace cairnmill

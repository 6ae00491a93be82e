#include "wad/source_levels.h"

namespace cairnmill {

namespace {

// Entries between two questions whether to stop: often enough to stop within a moment
// in a directory of millions of entries, rarely enough to cost nothing.
constexpr int64_t kEntriesPerStopCheck = 4096;

}  // namespace

void LevelAssembly::Add(const WadDirectoryEntry& entry) {
  if (level_) {
    if (const std::optional<LumpRole> role = rule_->Offer(entry.lumpName)) {
      level_->lumps.push_back(LevelLump{entry, *role});
      return;
    }
    Close();
  }
  if (const std::optional<MapName> map = MapName::OfMarker(entry.lumpName)) {
    level_ = SourceLevel{*map, LevelFormat::kDoom, false, true, std::nullopt, {}};
    level_->lumps.push_back(LevelLump{entry, LumpRole::kMarker});
    rule_.emplace(*map);
  }
}

void LevelAssembly::Close() {
  if (!level_) return;
  level_->format = rule_->Format();
  level_->glNodes = rule_->HasGlNodes();
  level_->complete = rule_->Complete();
  level_->notCarried = rule_->Repeated();
  found_(std::move(*level_));
  level_.reset();
  rule_.reset();
}

void ScanLevels(SourceWad& source, ScanProgress& progress,
                const std::function<void(SourceLevel&&)>& found) {
  LevelAssembly assembly(found);
  for (int64_t read = 1; !source.AtEnd(); ++read) {
    const WadDirectoryEntry entry = source.NextEntry();
    progress.EntryExamined(entry.lumpName);
    if (read % kEntriesPerStopCheck == 0 && progress.StopRequested()) {
      throw WadError(WadErrorKind::kInterrupted, source.Path(), "interrupted");
    }
    assembly.Add(entry);
  }
  assembly.Close();
}

SourceLevels::SourceLevels(const std::string& path, ScanProgress& progress) : source_(path) {
  ScanLevels(source_, progress, [this](SourceLevel&& level) {
    const MapName map = level.map;
    ++copies_[map];
    last_.insert_or_assign(map, std::move(level));
  });
}

const SourceLevel* SourceLevels::Last(const MapName& map) const {
  const auto found = last_.find(map);
  return found == last_.end() ? nullptr : &found->second;
}

int SourceLevels::Copies(const MapName& map) const {
  const auto found = copies_.find(map);
  return found == copies_.end() ? 0 : found->second;
}

}  // namespace cairnmill

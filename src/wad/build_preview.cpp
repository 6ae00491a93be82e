/*
 * Works out what a build would put in its output without writing it: entries, data sizes,
 * rewritten lumps and the total size. PreviewPwad starts Run, which asks the plan for each
 * target's request and has Level measure it from the source WAD. A WadError thrown on the way
 * comes back as a WadFailure, and the preview then holds only what was gathered before it.
 */
#include "wad/build_preview.h"

#include <limits>
#include <map>
#include <memory>

namespace cairnmill {

namespace {

constexpr int64_t kLargestOffset = std::numeric_limits<int32_t>::max();

class Previewing {
 public:
  Previewing(const BuildPlan& plan, ScanProgress& progress, BuildPreview& preview)
      : plan_(plan), progress_(progress), preview_(preview) {}

  void Run() {
    preview_ = BuildPreview{};
    int64_t data = 0;
    for (const MapName& target : plan_.targets) {
      if (const std::optional<LevelRequest> request = plan_.requests(target)) {
        if (std::optional<PreviewLevel> level = Level(target, *request)) {
          data += level->dataSize;
          // The added one is the level's marker, which Level leaves out of lumpCount: a marker and
          // ten lumps make 11 entries.
          preview_.entryCount += level->lumpCount + 1;
          preview_.levels.push_back(std::move(*level));
        }
      }
    }
    for (const ExtraLump& lump : plan_.extraLumps) {
      preview_.extraLumps.push_back(PreviewLump{lump.name, static_cast<int64_t>(lump.data.size())});
      data += static_cast<int64_t>(lump.data.size());
      ++preview_.entryCount;
    }
    // Header and data together may reach 2147483647 bytes exactly; the directory's size is not
    // counted against the limit.
    if (kWadHeaderSize + data > kLargestOffset) {
      throw WadError(WadErrorKind::kCantWrite, "", "would exceed the 2 GiB a WAD can address");
    }
    preview_.outputSize = kWadHeaderSize + data + preview_.entryCount * kWadEntrySize;
  }

 private:
  const SourceLevels& Source(const std::string& path) {
    return (plan_.sources ? *plan_.sources : ownSources_).Open(path, progress_);
  }

  std::optional<PreviewLevel> Level(const MapName& target, const LevelRequest& request) {
    const SourceLevels& source = Source(request.path);
    const SourceLevel* level = source.Last(request.source);
    if (level == nullptr) {
      // The empty result makes Run pass over the slot, which then adds no entries or bytes.
      if (!plan_.missingLevelFails) return std::nullopt;
      throw WadError(WadErrorKind::kLevelMissing, request.path,
                     "no level " + request.source.Text() + " (for slot " + target.Text() + ")");
    }
    // Unlike a missing level, this fails the preview whatever missingLevelFails says.
    if (!level->complete) {
      throw WadError(WadErrorKind::kDamaged, request.path,
                     "level " + request.source.Text() + " has TEXTMAP but no ENDMAP");
    }
    PreviewLevel preview{
        target, request, level->format, level->glNodes, source.Copies(request.source), 0, 0};
    for (const LevelLump& lump : level->lumps) {
      source.Source().CheckLump(lump.entry);
      if (lump.role != LumpRole::kMarker) ++preview.lumpCount;
      const std::optional<int64_t> rewritten = RewrittenSize(target, lump);
      // A rewritten lump counts at its new size only: 3000 bytes replaced by 3200 add 3200 here
      // and to rewrittenSize.
      preview.dataSize += rewritten.value_or(lump.entry.lumpSize);
      if (!rewritten) continue;
      preview.rewritten.push_back(PrintableName(lump.entry.lumpName));
      preview.rewrittenSize += *rewritten;
    }
    return preview;
  }

  // A map lump the plan rewrites (a renamed texture) is written with its new bytes.
  std::optional<int64_t> RewrittenSize(const MapName& target, const LevelLump& lump) const {
    if (lump.role != LumpRole::kMapLump) return std::nullopt;
    // The lookup goes by target slot, not source level, so one level placed in two slots can be
    // rewritten differently in each.
    const auto level = plan_.rewrittenLumps.find(target);
    if (level == plan_.rewrittenLumps.end()) return std::nullopt;
    const auto found = level->second.find(PrintableName(lump.entry.lumpName));
    if (found == level->second.end()) return std::nullopt;
    return found->second->Size();
  }

  const BuildPlan& plan_;
  ScanProgress& progress_;
  BuildPreview& preview_;
  SourceTable ownSources_;
};

}  // namespace

// An exception other than WadError passes through to the caller.
std::optional<WadFailure> PreviewPwad(const BuildPlan& plan, ScanProgress& progress,
                                      BuildPreview& preview) {
  try {
    Previewing(plan, progress, preview).Run();
    return std::nullopt;
  } catch (const WadError& error) {
    return WadFailure::Of(error);
  }
}

}  // namespace cairnmill

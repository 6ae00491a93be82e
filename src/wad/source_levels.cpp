#include "wad/source_levels.h"

namespace cairnmill {

namespace {

// Entries between two questions whether to stop: often enough to stop within a moment
// in a directory of millions of entries, rarely enough to cost nothing.
constexpr int64_t kEntriesPerStopCheck = 4096;

// The lumps outside the levels that a build looks up by name.
constexpr std::array<std::string_view, 4> kInformationLumps{"UMAPINFO", "ZMAPINFO", "MAPINFO",
                                                            "DEHACKED"};

std::optional<size_t> InformationLumpOf(uint64_t key) {
  // Most entries are none: their first letter tells it at once.
  const auto first = static_cast<char>(key & 0xFF);
  if (first != 'U' && first != 'Z' && first != 'M' && first != 'D') return std::nullopt;
  static const std::array<uint64_t, kInformationLumps.size()> kKeys = [] {
    std::array<uint64_t, kInformationLumps.size()> keys{};
    for (size_t i = 0; i < keys.size(); ++i)
      keys[i] = LookupKey(MakeLumpName(kInformationLumps[i]));
    return keys;
  }();
  for (size_t i = 0; i < kKeys.size(); ++i)
    if (key == kKeys[i]) return i;
  return std::nullopt;
}

// The game's pictures of its level names on the intermission: WILVxy for ExMy, CWILVnn
// for MAPnn. Most entries are neither: their first letter tells it at once.
bool IsNamePicture(uint64_t key) {
  const auto first = static_cast<char>(key & 0xFF);
  if (first != 'W' && first != 'C') return false;
  char text[8];
  for (size_t i = 0; i < 8; ++i) text[i] = static_cast<char>((key >> (8 * i)) & 0xFF);
  const std::string_view prefix = first == 'W' ? "WILV" : "CWILV";
  if (std::string_view(text, prefix.size()) != prefix) return false;
  const size_t digits = prefix.size();
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return digit(text[digits]) && digit(text[digits + 1]) &&
         (digits + 2 == 8 || text[digits + 2] == 0);
}

}  // namespace

bool LevelAssembly::Add(const WadDirectoryEntry& entry) {
  if (level_) {
    if (const std::optional<LumpRole> role = rule_->Offer(entry.lumpName)) {
      level_->lumps.push_back(LevelLump{entry, *role});
      return true;
    }
    Close();
  }
  const std::optional<MapName> map = MapName::OfMarker(entry.lumpName);
  if (!map) return false;
  level_ = SourceLevel{*map, LevelFormat::kDoom, false, true, std::nullopt, {}};
  level_->lumps.push_back(LevelLump{entry, LumpRole::kMarker});
  rule_.emplace(*map);
  return true;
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
                const std::function<void(SourceLevel&&)>& found,
                const std::function<void(const WadDirectoryEntry&, bool inLevel)>& examined) {
  LevelAssembly assembly(found);
  for (int64_t read = 1; !source.AtEnd(); ++read) {
    const WadDirectoryEntry entry = source.NextEntry();
    progress.EntryExamined(entry.lumpName);
    if (read % kEntriesPerStopCheck == 0 && progress.StopRequested()) {
      throw WadError(WadErrorKind::kInterrupted, source.Path(), "interrupted");
    }
    const bool inLevel = assembly.Add(entry);
    if (examined) examined(entry, inLevel);
  }
  assembly.Close();
}

SourceLevels::SourceLevels(
    const std::string& path, ScanProgress& progress, bool keepDirectory,
    const std::function<void(const SourceWad&, const SourceLevel&)>& eachLevel)
    : SourceLevels(std::make_shared<SourceWad>(path), progress, keepDirectory, eachLevel) {}

SourceLevels::SourceLevels(
    std::shared_ptr<SourceWad> opened, ScanProgress& progress, bool keepDirectory,
    const std::function<void(const SourceWad&, const SourceLevel&)>& eachLevel)
    : source_(std::move(opened)) {
  if (keepDirectory) {
    const int32_t count = source_->Header().lumpCount;
    // Refused before anything is allocated for it: a directory that fits in its file may
    // still declare a hundred million entries, which would take gigabytes to hold.
    if (count > kLargestKeptDirectory) {
      throw WadError(WadErrorKind::kOutOfMemory, source_->Path(),
                     "its directory of " + std::to_string(count) +
                         " entries is too large to hold whole (at most " +
                         std::to_string(kLargestKeptDirectory) + ")");
    }
    directory_.reserve(static_cast<size_t>(count));
  }
  const auto keepLevel = [this, &eachLevel](SourceLevel&& level) {
    if (eachLevel) eachLevel(*source_, level);
    const MapName map = level.map;
    ++copies_[map];
    last_.insert_or_assign(map, std::move(level));
  };
  ScanLevels(*source_, progress, keepLevel,
             [this, keepDirectory](const WadDirectoryEntry& entry, bool inLevel) {
               if (!inLevel) {
                 const uint64_t key = LookupKey(entry.lumpName);
                 if (const auto lump = InformationLumpOf(key))
                   information_[*lump] = entry;
                 else if (IsNamePicture(key))
                   namePictures_.insert_or_assign(key, entry);
               }
               if (keepDirectory) directory_.push_back(entry);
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

const WadDirectoryEntry* SourceLevels::LastOutsideLevels(std::string_view name) const {
  const uint64_t key = LookupKey(MakeLumpName(name));
  if (const auto picture = namePictures_.find(key); picture != namePictures_.end())
    return &picture->second;
  const auto lump = InformationLumpOf(key);
  if (!lump || !information_[*lump]) return nullptr;
  return &*information_[*lump];
}

const SourceLevels& SourceTable::Open(const std::string& path, ScanProgress& progress) {
  std::unique_ptr<SourceLevels>& source = sources_[path];
  if (!source) {
    try {
      if (const auto opened = opened_.find(path); opened != opened_.end()) {
        const std::shared_ptr<SourceWad> wad = std::move(opened->second);
        opened_.erase(opened);
        source = std::make_unique<SourceLevels>(wad, progress, keepDirectories_);
      } else {
        source = std::make_unique<SourceLevels>(path, progress, keepDirectories_);
      }
    } catch (...) {
      sources_.erase(path);
      throw;
    }
  }
  return *source;
}

const SourceWad& SourceTable::OpenHeader(const std::string& path) {
  if (const auto read = sources_.find(path); read != sources_.end()) return read->second->Source();
  std::shared_ptr<SourceWad>& opened = opened_[path];
  if (!opened) {
    try {
      opened = std::make_shared<SourceWad>(path);
    } catch (...) {
      opened_.erase(path);
      throw;
    }
  }
  return *opened;
}

}  // namespace cairnmill

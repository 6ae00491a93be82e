#include "wad/source_levels.h"

#include <algorithm>

#include "platform/text.h"

namespace cairnmill {

namespace {

// The lumps outside the levels that a build looks up by name.
constexpr std::array<uint64_t, 4> kInformationLumps{ExactKey("UMAPINFO"), ExactKey("ZMAPINFO"),
                                                    ExactKey("MAPINFO"), ExactKey("DEHACKED")};

// A marker and ten map lumps, room enough for most levels at once.
constexpr size_t kLumpsOfADoomLevel = 11;

std::optional<size_t> InformationLumpOf(uint64_t key) {
  for (size_t i = 0; i < kInformationLumps.size(); ++i)
    if (key == kInformationLumps[i]) return i;
  return std::nullopt;
}

int DigitAt(uint64_t key, int at) {
  return static_cast<int>((key >> (8 * at)) & 0xFF) - '0';
}

// The game's pictures of its level names on the intermission, WILVxy for ExMy and CWILVnn
// for MAPnn, each by its place in SourceLevels' table: WILVxy at xy, CWILVnn at 100 + nn.
std::optional<size_t> NamePictureOf(uint64_t key) {
  if ((key & 0xFFFFFFFF) == ExactKey("WILV") && KeyHasDigitAt(key, 4) && KeyHasDigitAt(key, 5) &&
      (key >> 48) == 0)
    return static_cast<size_t>(DigitAt(key, 4) * 10 + DigitAt(key, 5));
  if ((key & 0xFFFFFFFFFF) == ExactKey("CWILV") && KeyHasDigitAt(key, 5) && KeyHasDigitAt(key, 6) &&
      (key >> 56) == 0)
    return static_cast<size_t>(100 + DigitAt(key, 5) * 10 + DigitAt(key, 6));
  return std::nullopt;
}

// The first letters of the lumps looked up outside the levels, a bit each from A.
constexpr uint32_t kLookedUpFirstLetters = 1u << ('C' - 'A') | 1u << ('D' - 'A') |
                                           1u << ('M' - 'A') | 1u << ('U' - 'A') |
                                           1u << ('W' - 'A') | 1u << ('Z' - 'A');

// Whether an entry's name may be one looked up outside the levels (UMAPINFO, ZMAPINFO,
// MAPINFO, DEHACKED, WILVxy, CWILVnn): most are none, and their first two letters tell it
// at once, before the whole name is looked at.
bool MayBeLookedUp(const LumpName& name) {
  // Clearing bit 5 upper-cases a letter, and takes no other byte to one.
  const unsigned letter = (static_cast<unsigned char>(name[0]) & 0xDFu) - 'A';
  if (letter >= 26 || (kLookedUpFirstLetters >> letter & 1) == 0) return false;
  const char first = static_cast<char>('A' + letter);
  const char second = UpperCased(name[1]);
  switch (first) {
    case 'U':
    case 'Z':
      return second == 'M';
    case 'M':
      return second == 'A';
    case 'D':
      return second == 'E';
    case 'W':
      return second == 'I';
    case 'C':
      return second == 'W';
    default:
      return false;
  }
}

}  // namespace

bool LevelAssembly::AddToLevels(const WadDirectoryEntry& entry) {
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
  level_->lumps.reserve(kLumpsOfADoomLevel);
  level_->lumps.push_back(LevelLump{entry, LumpRole::kMarker});
  rule_.emplace(*map);
  return true;
}

void LevelAssembly::Close() {
  // The walk calls this at its end even when no level is open. rule_ is set and reset together
  // with level_, so it can be read below.
  if (!level_) return;
  level_->format = rule_->Format();
  level_->glNodes = rule_->HasGlNodes();
  level_->complete = rule_->Complete();
  level_->notCarried = rule_->Repeated();
  found_(std::move(*level_));
  // Moving the level out leaves the optional engaged; without the reset, the next Add would still
  // see an open level.
  level_.reset();
  rule_.reset();
}

void ScanLevels(SourceWad& source, ScanProgress& progress,
                const std::function<void(SourceLevel&&)>& found,
                const std::function<void(const WadDirectoryEntry&, bool inLevel)>& examined) {
  ScanLevelsWith(source, progress, found,
                 [&examined](const WadDirectoryEntry& entry, bool inLevel) {
                   // ScanLevels passes an empty function by default, and calling that would throw
                   // std::bad_function_call.
                   if (examined) examined(entry, inLevel);
                 });
}

const WadDirectoryEntry* SourceLevel::Lump(std::string_view name) const {
  const uint64_t wanted = LookupKey(MakeLumpName(name));
  for (const LevelLump& lump : lumps) {
    if (LookupKey(lump.entry.lumpName) == wanted) return &lump.entry;
  }
  return nullptr;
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
    LevelCopies& copies = levels_[map];
    copies.last = std::move(level);
    ++copies.count;
  };
  ScanLevelsWith(*source_, progress, keepLevel,
                 [this, keepDirectory](const WadDirectoryEntry& entry, bool inLevel) {
                   if (!inLevel && MayBeLookedUp(entry.lumpName)) NoteOutsideLevels(entry);
                   if (keepDirectory) directory_.push_back(entry);
                 });
}

void SourceLevels::NoteOutsideLevels(const WadDirectoryEntry& entry) {
  const uint64_t key = LookupKey(entry.lumpName);
  if (const auto lump = InformationLumpOf(key))
    information_[*lump] = entry;
  else if (const auto picture = NamePictureOf(key))
    namePictures_[*picture] = entry;
}

const SourceLevel* SourceLevels::Last(const MapName& map) const {
  const auto found = levels_.find(map);
  return found == levels_.end() ? nullptr : &found->second.last;
}

int SourceLevels::Copies(const MapName& map) const {
  const auto found = levels_.find(map);
  return found == levels_.end() ? 0 : found->second.count;
}

const WadDirectoryEntry* SourceLevels::LastOutsideLevels(std::string_view name) const {
  const uint64_t key = LookupKey(MakeLumpName(name));
  if (const auto picture = NamePictureOf(key))
    return namePictures_[*picture] ? &*namePictures_[*picture] : nullptr;
  const auto lump = InformationLumpOf(key);
  if (!lump || !information_[*lump]) return nullptr;
  return &*information_[*lump];
}

std::optional<std::vector<uint8_t>> SourceLevels::ReadLastLump(std::string_view name) const {
  const WadDirectoryEntry* entry = LastOutsideLevels(name);
  if (entry == nullptr) {
    const uint64_t wanted = LookupKey(MakeLumpName(name));
    const auto found = std::find_if(
        directory_.rbegin(), directory_.rend(),
        [wanted](const WadDirectoryEntry& e) { return LookupKey(e.lumpName) == wanted; });
    if (found == directory_.rend()) return std::nullopt;
    entry = &*found;
  }
  return source_->ReadLump(*entry);
}

const SourceLevels& SourceTable::Open(const std::string& path, ScanProgress& progress) {
  std::unique_ptr<SourceLevels>& source = sources_[path];
  if (!source) {
    try {
      if (const auto opened = opened_.find(path); opened != opened_.end()) {
        // Taken out of opened_ before the walk, so a failed walk drops this half-read opening and
        // a later Open starts afresh from the path. When the walk succeeds, references given out
        // by OpenHeader still hold, as the SourceLevels shares the same SourceWad.
        const std::shared_ptr<SourceWad> wad = std::move(opened->second);
        opened_.erase(opened);
        source = std::make_unique<SourceLevels>(wad, progress, keepDirectories_);
      } else {
        source = std::make_unique<SourceLevels>(path, progress, keepDirectories_);
      }
    } catch (...) {
      // The lookup above has already put a null pointer under the path; left there, it would be
      // dereferenced by OpenHeader.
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

#include "wad/slots/source_info.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "wad/map_name.h"
#include "wad/thing_types.h"

namespace cairnmill::slots {

using umapinfo::Parse;
using umapinfo::ParseOutcome;
using umapinfo::ReadDehackedLevelNames;
using umapinfo::ReadMapInfoLevels;

namespace {

std::string LumpText(const SourceWad& source, const WadDirectoryEntry& entry) {
  const std::vector<uint8_t> bytes = source.ReadLump(entry);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Which of the lumps the facts are read from a lump of this name is, if it is one.
std::optional<FactsLump> FactsLumpNamed(const LumpName& name) {
  static constexpr std::array<std::pair<uint64_t, FactsLump>, 4> kNames{{
      {ExactKey("THINGS"), FactsLump::kThings},
      {ExactKey("LINEDEFS"), FactsLump::kLinedefs},
      {ExactKey("SECTORS"), FactsLump::kSectors},
      {ExactKey("TEXTMAP"), FactsLump::kTextmap},
  }};
  // Looked up as the engines look names up: in upper case.
  const uint64_t key = LookupKey(name);
  for (const auto& [named, lump] : kNames)
    if (key == named) return lump;
  return std::nullopt;
}

struct FactsSource {
  FactsLump lump;
  const WadDirectoryEntry* entry;
};

// The lumps the facts of the copy of the level a build takes come from, of exactly the
// lumps it copies (the last of each name): its text map where it has one, else its
// linedefs, things and sectors.
std::vector<FactsSource> FactsSourcesOf(const SourceLevel& level) {
  std::array<const WadDirectoryEntry*, 4> lumps{};  // by FactsLump
  for (const LevelLump& lump : level.lumps) {
    if (lump.role != LumpRole::kMapLump) continue;
    if (const auto which = FactsLumpNamed(lump.entry.lumpName))
      lumps[static_cast<size_t>(*which)] = &lump.entry;
  }
  const WadDirectoryEntry* textmap = lumps[static_cast<size_t>(FactsLump::kTextmap)];
  if (textmap != nullptr && textmap->lumpSize > 0) return {{FactsLump::kTextmap, textmap}};
  std::vector<FactsSource> sources;
  for (const FactsLump lump : {FactsLump::kLinedefs, FactsLump::kThings, FactsLump::kSectors})
    if (const WadDirectoryEntry* entry = lumps[static_cast<size_t>(lump)])
      sources.push_back({lump, entry});
  return sources;
}

// Map lumps are read for their facts through a buffer of this size, never whole.
constexpr size_t kFactsBlock = size_t{64} << 10;

class FactsReading {
 public:
  explicit FactsReading(const SourceWad& source)
      : source_(source), buffer_(std::make_unique_for_overwrite<uint8_t[]>(kFactsBlock)) {}

  LevelFacts Of(const SourceLevel& level) {
    reader_.Restart(level.format);
    for (const FactsSource& lump : FactsSourcesOf(level)) Read(*lump.entry, lump.lump);
    return reader_.Take();
  }

 private:
  void Read(const WadDirectoryEntry& entry, FactsLump lump) {
    source_.CheckLump(entry);
    int64_t offset = entry.lumpOffset;
    int64_t left = entry.lumpSize;
    try {
      while (left > 0) {
        const auto wanted = static_cast<size_t>(std::min<int64_t>(left, kFactsBlock));
        const size_t got = source_.File().ReadAt(offset, std::span(buffer_.get(), wanted));
        reader_.Read(lump, std::string_view(reinterpret_cast<const char*>(buffer_.get()), got));
        if (got < wanted) break;
        offset += static_cast<int64_t>(got);
        left -= static_cast<int64_t>(got);
      }
    } catch (const ReadError& error) {
      throw WadError(WadErrorKind::kCantRead, source_.Path(), error.what());
    }
    reader_.End(lump);
  }

  const SourceWad& source_;
  std::unique_ptr<uint8_t[]> buffer_;
  LevelFactsReader reader_{LevelFormat::kDoom};  // kept from level to level
};

void ReadInformation(const SourceLevels& source, bool withNames, SourceReading& reading) {
  const auto text = [&](const char* name) -> std::optional<std::string> {
    const WadDirectoryEntry* entry = source.LastOutsideLevels(name);
    if (entry == nullptr) return std::nullopt;
    try {
      return LumpText(source.Source(), *entry);
    } catch (const WadError& error) {
      if (error.Kind() != WadErrorKind::kDamaged) throw;
      reading.damagedLumps.push_back(error.what());
      return std::nullopt;
    }
  };
  if (const auto umapinfo = text("UMAPINFO")) {
    reading.hasUmapinfo = true;
    ParseOutcome parsed = Parse(*umapinfo);
    reading.info.umapinfo = std::move(parsed.document);
    if (!reading.info.umapinfo) reading.info.umapinfoError = parsed.error->Describe();
  }
  if (!withNames) return;
  // ZDoom reads ZMAPINFO in place of MAPINFO when both are there.
  auto mapinfo = text("ZMAPINFO");
  if (!mapinfo) mapinfo = text("MAPINFO");
  if (mapinfo) reading.info.mapinfo = ReadMapInfoLevels(*mapinfo);
  if (const auto dehacked = text("DEHACKED"))
    reading.info.dehackedNames = ReadDehackedLevelNames(*dehacked);
}

// A level placing a thing number no game defines may take it from its source's DEHACKED:
// only then is the patch read for its thing numbers.
bool PlacesUndefinedThings(const SourceReading& reading) {
  for (const auto& [name, facts] : reading.levels)
    for (const auto& [type, count] : facts.thingCounts.Types())
      if (!GameDefinesThing(Game::kDoom2, type)) return true;
  return false;
}

void ReadDehackedThings(const SourceLevels& source, SourceReading& reading) {
  const WadDirectoryEntry* entry = source.LastOutsideLevels("DEHACKED");
  if (entry == nullptr) return;
  try {
    reading.info.dehackedThings = DehackedThingNumbers(LumpText(source.Source(), *entry));
  } catch (const WadError& error) {
    // A patch past the file's end is passed over; reading the names notes it.
    if (error.Kind() != WadErrorKind::kDamaged) throw;
  }
}

const LevelFacts* KnownFactsOf(const KnownLevelFacts* known, const std::string& level) {
  if (known == nullptr) return nullptr;
  const auto found = known->find(level);
  return found == known->end() ? nullptr : &found->second;
}

}  // namespace

SourceReading ReadSource(const SourceLevels& source, const std::set<std::string>& levelNames,
                         bool withNames, const KnownLevelFacts* known) {
  SourceReading reading;
  ReadInformation(source, withNames, reading);
  std::optional<FactsReading> facts;
  for (const std::string& name : levelNames) {
    const std::optional<MapName> map = MapName::Parse(name);
    const SourceLevel* level = map ? source.Last(*map) : nullptr;
    if (level == nullptr) continue;
    const std::string key = map->Text();
    if (const LevelFacts* taken = KnownFactsOf(known, key)) {
      reading.levels[key] = *taken;
      continue;
    }
    if (!facts) facts.emplace(source.Source());
    reading.levels[key] = facts->Of(*level);
  }
  if (PlacesUndefinedThings(reading)) ReadDehackedThings(source, reading);
  return reading;
}

void CopiedLevelFacts::LevelStarts(const LevelRequest& request, const SourceLevel& level) {
  watching_ = false;
  reading_ = nullptr;
  path_ = request.path;
  level_ = level.map.Text();
  if (const KnownLevelFacts* taken = Of(path_); taken && taken->contains(level_)) return;
  watched_.clear();
  for (const FactsSource& source : FactsSourcesOf(level)) {
    const int64_t start = source.entry->lumpOffset;
    const int64_t end = start + source.entry->lumpSize;
    for (const Watched& other : watched_)
      if (start < other.end && other.next < end) return;  // bytes of two lumps: read them
    // A lump of no bytes adds no facts.
    if (end > start) watched_.push_back({source.lump, start, end});
  }
  // In the order a span of lumps back to back is copied.
  std::sort(watched_.begin(), watched_.end(),
            [](const Watched& a, const Watched& b) { return a.next < b.next; });
  reader_.Restart(level.format);
  watching_ = true;
}

// A lump's bytes come in order, one lump after the other; any other order leaves the
// level to be read.
void CopiedLevelFacts::Copied(int64_t sourceOffset, std::span<const uint8_t> bytes) {
  const int64_t end = sourceOffset + static_cast<int64_t>(bytes.size());
  for (Watched& lump : watched_) {
    if (!watching_) return;
    if (lump.next == lump.end || end <= lump.next || lump.end <= sourceOffset) continue;
    if (sourceOffset > lump.next || (reading_ != nullptr && reading_ != &lump)) return Fail();
    const int64_t stop = std::min(end, lump.end);
    const auto from = static_cast<size_t>(lump.next - sourceOffset);
    reader_.Read(lump.lump, std::string_view(reinterpret_cast<const char*>(bytes.data()) + from,
                                             static_cast<size_t>(stop - lump.next)));
    lump.next = stop;
    reading_ = &lump;
    if (lump.next == lump.end) {
      reader_.End(lump.lump);
      reading_ = nullptr;
    }
  }
}

void CopiedLevelFacts::LevelEnds() {
  if (!watching_) return;
  watching_ = false;
  for (const Watched& lump : watched_)
    if (lump.next != lump.end) return;
  facts_[path_][level_] = reader_.Take();
}

const KnownLevelFacts* CopiedLevelFacts::Of(const std::string& path) const {
  const auto found = facts_.find(path);
  return found == facts_.end() ? nullptr : &found->second;
}

}  // namespace cairnmill::slots

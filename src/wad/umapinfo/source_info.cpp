#include "wad/umapinfo/source_info.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "wad/map_name.h"
#include "wad/resources/thing_types.h"

namespace cairnmill::umapinfo {

namespace {

std::string LumpText(const SourceWad& source, const WadDirectoryEntry& entry) {
  const std::vector<uint8_t> bytes = source.ReadLump(entry);
  return std::string(bytes.begin(), bytes.end());
}

// Map lumps are read for their facts through a buffer of this size, never whole.
constexpr size_t kFactsBlock = size_t{64} << 10;

class FactsReading {
 public:
  explicit FactsReading(const SourceWad& source)
      : source_(source), buffer_(std::make_unique_for_overwrite<uint8_t[]>(kFactsBlock)) {}

  // The facts of the copy of the level a build takes, from exactly the lumps it copies
  // (the last of each name), reading only the lumps the facts come from.
  LevelFacts Of(const SourceLevel& level) {
    std::array<const WadDirectoryEntry*, 4> lumps{};  // by FactsLump
    for (const LevelLump& lump : level.lumps) {
      if (lump.role != LumpRole::kMapLump) continue;
      if (const auto which = FactsLumpNamed(lump.entry.lumpName))
        lumps[static_cast<size_t>(*which)] = &lump.entry;
    }
    reader_.Restart(level.format == LevelFormat::kHexen);
    const WadDirectoryEntry* textmap = lumps[static_cast<size_t>(FactsLump::kTextmap)];
    if (textmap != nullptr && textmap->lumpSize > 0) {
      Read(*textmap, FactsLump::kTextmap);
    } else {
      for (const FactsLump lump : {FactsLump::kLinedefs, FactsLump::kThings, FactsLump::kSectors})
        if (const WadDirectoryEntry* entry = lumps[static_cast<size_t>(lump)]) Read(*entry, lump);
    }
    return reader_.Take();
  }

 private:
  static std::optional<FactsLump> FactsLumpNamed(const LumpName& name) {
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
  LevelFactsReader reader_{false};  // kept from level to level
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
    if (!reading.info.umapinfo) reading.info.umapinfoError = parsed.error.Describe();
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
      if (!resources::GameDefinesThing(resources::Game::kDoom2, type)) return true;
  return false;
}

void ReadDehackedThings(const SourceLevels& source, SourceReading& reading) {
  const WadDirectoryEntry* entry = source.LastOutsideLevels("DEHACKED");
  if (entry == nullptr) return;
  try {
    reading.info.dehackedThings =
        resources::DehackedThingNumbers(LumpText(source.Source(), *entry));
  } catch (const WadError& error) {
    // A patch past the file's end is passed over; reading the names notes it.
    if (error.Kind() != WadErrorKind::kDamaged) throw;
  }
}

}  // namespace

SourceReading ReadSource(const SourceLevels& source, const std::set<std::string>& levelNames,
                         bool withNames) {
  SourceReading reading;
  ReadInformation(source, withNames, reading);
  FactsReading facts(source.Source());
  for (const std::string& name : levelNames) {
    const std::optional<MapName> map = MapName::Parse(name);
    const SourceLevel* level = map ? source.Last(*map) : nullptr;
    if (level != nullptr) reading.levels[map->Text()] = facts.Of(*level);
  }
  if (PlacesUndefinedThings(reading)) ReadDehackedThings(source, reading);
  return reading;
}

}  // namespace cairnmill::umapinfo

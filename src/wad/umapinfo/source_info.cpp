#include "wad/umapinfo/source_info.h"

#include <optional>
#include <vector>

#include "wad/map_name.h"

namespace cairnmill::umapinfo {

namespace {

std::string LumpText(const SourceWad& source, const WadDirectoryEntry& entry) {
  source.CheckLump(entry);
  std::string data(static_cast<size_t>(entry.lumpSize), '\0');
  if (entry.lumpSize == 0) return data;
  try {
    data.resize(source.File().ReadAt(
        entry.lumpOffset, std::span(reinterpret_cast<uint8_t*>(data.data()), data.size())));
  } catch (const ReadError& error) {
    throw WadError(WadErrorKind::kCantRead, source.Path(), error.what());
  }
  return data;
}

// The facts of the copy of the level a build takes, from exactly the lumps it copies.
LevelFacts FactsOf(const SourceWad& source, const SourceLevel& level) {
  std::map<std::string, const WadDirectoryEntry*> lumps;
  for (const LevelLump& lump : level.lumps)
    if (lump.role == LumpRole::kMapLump)
      lumps[CanonicalName(NameBytes(lump.entry.lumpName))] = &lump.entry;
  const auto text = [&](const char* name) {
    const auto found = lumps.find(name);
    return found == lumps.end() ? std::string() : LumpText(source, *found->second);
  };
  return ReadLevelFacts({text("THINGS"), text("LINEDEFS"), text("SECTORS"), text("TEXTMAP"),
                         level.format == LevelFormat::kHexen});
}

void ReadInformation(const SourceLevels& source, SourceReading& reading) {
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
  // ZDoom reads ZMAPINFO in place of MAPINFO when both are there.
  auto mapinfo = text("ZMAPINFO");
  if (!mapinfo) mapinfo = text("MAPINFO");
  if (mapinfo) reading.info.mapinfo = ReadMapInfoLevels(*mapinfo);
  if (const auto dehacked = text("DEHACKED"))
    reading.info.dehackedNames = ReadDehackedLevelNames(*dehacked);
}

}  // namespace

SourceReading ReadSource(const SourceLevels& source, const std::set<std::string>& levelNames) {
  SourceReading reading;
  ReadInformation(source, reading);
  for (const std::string& name : levelNames) {
    const std::optional<MapName> map = MapName::Parse(name);
    const SourceLevel* level = map ? source.Last(*map) : nullptr;
    if (level != nullptr) reading.levels[map->Text()] = FactsOf(source.Source(), *level);
  }
  return reading;
}

}  // namespace cairnmill::umapinfo

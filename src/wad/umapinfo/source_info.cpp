#include "wad/umapinfo/source_info.h"

#include <optional>
#include <vector>

#include "platform/text.h"
#include "wad/level_lumps.h"
#include "wad/map_name.h"
#include "wad/source_wad.h"

namespace cairnmill::umapinfo {

namespace {

std::string NameOf(const WadDirectoryEntry& entry) {
  std::string name(NameBytes(entry.lumpName));
  name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
  return UpperCased(name);
}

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

// The level's lumps by the builder's own level rule, so the facts come from exactly what
// a build copies.
LevelLumps GatherLevel(const SourceWad& source, const std::vector<WadDirectoryEntry>& entries,
                       size_t marker, const MapName& map) {
  LevelLumps lumps;
  LevelLumpRule rule(map);
  for (size_t i = marker + 1; i < entries.size(); ++i) {
    const std::optional<LumpRole> role = rule.Offer(entries[i].lumpName);
    if (!role) break;
    if (*role != LumpRole::kMapLump) continue;
    const std::string name = NameOf(entries[i]);
    if (name == "TEXTMAP") lumps.textmap = LumpText(source, entries[i]);
    if (name == "THINGS") lumps.things = LumpText(source, entries[i]);
    if (name == "LINEDEFS") lumps.linedefs = LumpText(source, entries[i]);
    if (name == "SECTORS") lumps.sectors = LumpText(source, entries[i]);
  }
  lumps.hexenFormat = rule.Format() == LevelFormat::kHexen;
  return lumps;
}

void ReadInformation(const SourceWad& source, const std::map<std::string, size_t>& last,
                     const std::vector<WadDirectoryEntry>& entries, SourceReading& reading) {
  const auto text = [&](const char* name) -> std::optional<std::string> {
    const auto found = last.find(name);
    if (found == last.end()) return std::nullopt;
    try {
      return LumpText(source, entries[found->second]);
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

SourceReading ReadSource(const std::string& path, const std::set<std::string>& levelNames) {
  std::vector<MapName> wanted;
  for (const std::string& level : levelNames)
    if (const auto map = MapName::Parse(level)) wanted.push_back(*map);
  SourceWad source(path);
  std::vector<WadDirectoryEntry> entries;
  std::map<std::string, size_t> last;  // the last entry of each name
  std::map<MapName, size_t> markers;   // the last marker of each level asked for
  while (!source.AtEnd()) {
    entries.push_back(source.NextEntry());
    last[NameOf(entries.back())] = entries.size() - 1;
    for (const MapName& map : wanted)
      if (map.NamedBy(entries.back().lumpName)) markers[map] = entries.size() - 1;
  }
  SourceReading reading;
  ReadInformation(source, last, entries, reading);
  for (const auto& [map, marker] : markers)
    reading.levels[map.Text()] = ReadLevelFacts(GatherLevel(source, entries, marker, map));
  return reading;
}

}  // namespace cairnmill::umapinfo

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

// The entries of one copy of a level that its facts come from, taken by the builder's
// own level rule, so the facts come from exactly what a build copies.
struct LevelEntries {
  std::map<std::string, WadDirectoryEntry> lumps;  // THINGS, LINEDEFS, SECTORS, TEXTMAP
  bool hexenFormat = false;
};

class OpenLevel {
 public:
  explicit OpenLevel(const MapName& map) : map_(map), rule_(map) {}
  const MapName& Map() const { return map_; }

  // Whether the entry belongs to the level; false once it has ended.
  bool Take(const WadDirectoryEntry& entry) {
    const std::optional<LumpRole> role = rule_.Offer(entry.lumpName);
    if (!role) return false;
    const std::string name = NameOf(entry);
    const bool wanted =
        name == "THINGS" || name == "LINEDEFS" || name == "SECTORS" || name == "TEXTMAP";
    if (*role == LumpRole::kMapLump && wanted) entries_.lumps[name] = entry;
    return true;
  }

  LevelEntries Finish() {
    entries_.hexenFormat = rule_.Format() == LevelFormat::kHexen;
    return std::move(entries_);
  }

 private:
  MapName map_;
  LevelLumpRule rule_;
  LevelEntries entries_;
};

LevelFacts FactsOf(const SourceWad& source, const LevelEntries& level) {
  const auto text = [&](const char* name) {
    const auto found = level.lumps.find(name);
    return found == level.lumps.end() ? std::string() : LumpText(source, found->second);
  };
  return ReadLevelFacts(
      {text("THINGS"), text("LINEDEFS"), text("SECTORS"), text("TEXTMAP"), level.hexenFormat});
}

void ReadInformation(const SourceWad& source,
                     const std::map<std::string, WadDirectoryEntry>& information,
                     SourceReading& reading) {
  const auto text = [&](const char* name) -> std::optional<std::string> {
    const auto found = information.find(name);
    if (found == information.end()) return std::nullopt;
    try {
      return LumpText(source, found->second);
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

bool IsInformationLump(const std::string& name) {
  return name == "UMAPINFO" || name == "ZMAPINFO" || name == "MAPINFO" || name == "DEHACKED";
}

}  // namespace

SourceReading ReadSource(const std::string& path, const std::set<std::string>& levelNames) {
  std::vector<MapName> wanted;
  for (const std::string& level : levelNames)
    if (const auto map = MapName::Parse(level)) wanted.push_back(*map);
  SourceWad source(path);
  // One walk of the directory, holding only the entries it needs: the last of each
  // information lump and of each level asked for.
  std::map<std::string, WadDirectoryEntry> information;
  std::map<MapName, LevelEntries> levels;
  std::optional<OpenLevel> open;
  while (!source.AtEnd()) {
    const WadDirectoryEntry entry = source.NextEntry();
    if (open && open->Take(entry)) continue;
    if (open) levels[open->Map()] = open->Finish();
    open.reset();
    if (const std::string name = NameOf(entry); IsInformationLump(name)) information[name] = entry;
    for (const MapName& map : wanted)
      if (map.NamedBy(entry.lumpName)) open.emplace(map);
  }
  if (open) levels[open->Map()] = open->Finish();
  SourceReading reading;
  ReadInformation(source, information, reading);
  for (const auto& [map, entries] : levels) reading.levels[map.Text()] = FactsOf(source, entries);
  return reading;
}

}  // namespace cairnmill::umapinfo

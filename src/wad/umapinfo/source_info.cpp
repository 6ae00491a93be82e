#include "wad/umapinfo/source_info.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "wad/source_wad.h"

namespace cairnmill::umapinfo {

namespace {

std::string NameOf(const WadDirectoryEntry& entry) {
  std::string name(NameBytes(entry.lumpName));
  name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
  return UpperCased(name);
}

bool IsMapLump(const std::string& name) {
  static constexpr std::array<std::string_view, 12> kNames{
      "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
      "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "TEXTMAP"};
  for (const std::string_view known : kNames)
    if (name == known) return true;
  return name.rfind("SCRIPT", 0) == 0;
}

std::string LumpText(const SourceWad& source, const WadDirectoryEntry& entry) {
  source.CheckLump(entry);
  std::string data(static_cast<size_t>(entry.lumpSize), '\0');
  if (entry.lumpSize == 0) return data;
  const size_t read = source.File().ReadAt(
      entry.lumpOffset, std::span(reinterpret_cast<uint8_t*>(data.data()), data.size()));
  data.resize(read);
  return data;
}

// The lumps after a marker up to the first that is no map lump; a UDMF map's lumps run
// to ENDMAP whatever they are.
LevelLumps GatherLevel(const SourceWad& source, const std::vector<WadDirectoryEntry>& entries,
                       size_t marker) {
  LevelLumps lumps;
  bool udmf = false;
  for (size_t i = marker + 1; i < entries.size(); ++i) {
    const std::string name = NameOf(entries[i]);
    if (name == "ENDMAP") break;
    if (!udmf && !IsMapLump(name)) break;
    if (name == "TEXTMAP") {
      udmf = true;
      lumps.textmap = LumpText(source, entries[i]);
    } else if (name == "THINGS") {
      lumps.things = LumpText(source, entries[i]);
    } else if (name == "LINEDEFS") {
      lumps.linedefs = LumpText(source, entries[i]);
    } else if (name == "SECTORS") {
      lumps.sectors = LumpText(source, entries[i]);
    } else if (name == "BEHAVIOR") {
      lumps.hexenFormat = true;
    }
  }
  return lumps;
}

void ReadInformation(const SourceWad& source, const std::map<std::string, size_t>& last,
                     const std::vector<WadDirectoryEntry>& entries, SourceReading& reading) {
  const auto text = [&](const char* name) -> std::optional<std::string> {
    const auto found = last.find(name);
    if (found == last.end()) return std::nullopt;
    try {
      return LumpText(source, entries[found->second]);
    } catch (const SourceFailure& failure) {
      reading.damagedLumps.push_back(failure.reason);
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
  SourceWad source(path);
  std::vector<WadDirectoryEntry> entries;
  std::map<std::string, size_t> last;  // the last entry of each name
  while (!source.AtEnd()) {
    entries.push_back(source.NextEntry());
    last[NameOf(entries.back())] = entries.size() - 1;
  }
  SourceReading reading;
  try {
    ReadInformation(source, last, entries, reading);
    for (const std::string& level : levelNames) {
      const auto marker = last.find(UpperCased(level));
      if (marker == last.end()) continue;
      reading.levels[UpperCased(level)] =
          ReadLevelFacts(GatherLevel(source, entries, marker->second));
    }
  } catch (const ReadError& error) {
    throw SourceFailure{SourceFailure::Kind::kDamaged, error.what()};
  }
  return reading;
}

}  // namespace cairnmill::umapinfo

#include "wad/pack/wad_report.h"

#include <cstdio>
#include <set>

#include "platform/text.h"
#include "wad/resources/resource_check.h"
#include "wad/resources/resource_pool.h"
#include "wad/resources/wad_levels.h"
#include "wad/slots/slot_rules.h"
#include "wad/source_wad.h"
#include "wad/umapinfo/source_info.h"

namespace cairnmill::pack {

namespace resources = cairnmill::resources;

namespace {

void RequireIwadMagic(bool iwad, const std::string& shown) {
  if (!iwad) {
    throw WadError(WadErrorKind::kNotAnIwad, "",
                   shown + " is not an IWAD (--iwad names the game's main file)");
  }
}

std::vector<std::string> EntryLines(const umapinfo::MapEntry& entry) {
  std::vector<std::string> lines;
  for (const umapinfo::Property& property : entry.properties) {
    const std::string text = umapinfo::Write(umapinfo::Document{{{entry.map, {property}}}});
    const size_t start = text.find("{\n  ") + 4;
    lines.push_back("UMAPINFO " + text.substr(start, text.find("\n}") - start));
  }
  return lines;
}

}  // namespace

void RequireIwad(const SourceLevels& iwad, const std::string& shown) {
  RequireIwadMagic(iwad.Source().Header().IsIwad(), shown);
}

PackCheck CheckPack(const std::string& path, const std::string& iwadPath,
                    const std::string& iwadShown,
                    const std::function<void(const std::string&)>& lacking) {
  const resources::WadIndex iwadIndex(iwadPath);
  RequireIwadMagic(iwadIndex.Iwad(), iwadShown);
  const resources::ResourceCatalog iwad(iwadIndex);
  const resources::WadIndex pack(path);
  const resources::ResourceCatalog packCatalog(pack, &iwad.Pnames());
  const resources::ProvidedResources provided = resources::ProvidedBy(packCatalog, iwad);
  const std::vector<resources::WadLevel> levels = resources::LevelsOf(pack);
  PackCheck check;
  check.levelsChecked = levels.size();
  for (const resources::WadLevel& level : levels) {
    const resources::LevelUsage usage =
        resources::ReadUsage(resources::ReadLevelLumps(pack, level));
    const resources::MissingResources missing = resources::FindMissing(usage, provided);
    if (missing.Empty()) continue;
    check.lacking.push_back(level.map.Text() + ": missing " + resources::DescribeMissing(missing));
    lacking(check.lacking.back());
  }
  return check;
}

std::vector<std::string> ResourceColumns(const std::string& path) {
  const resources::WadIndex wad(path);
  const resources::ResourceCatalog catalog(wad);
  std::vector<std::string> columns;
  for (const resources::WadLevel& level : resources::LevelsOf(wad)) {
    resources::LevelUsage usage;
    try {
      usage = resources::ReadUsage(resources::ReadLevelLumps(wad, level));
    } catch (const resources::ResourceFormatError& error) {
      // One odd level does not keep the others from being counted.
      columns.push_back(std::string("  resources not counted (") + error.what() + ")");
      continue;
    }
    const resources::OwnResourceCounts counts = resources::CountOwnResources(usage, catalog);
    // A level that draws with nothing (a test's, a stub) has nothing to say here.
    if (counts.textures == 0 && counts.flats == 0) {
      columns.emplace_back();
      continue;
    }
    char text[96];
    std::snprintf(text, sizeof text, "  %zu textures (%zu own), %zu flats (%zu own)",
                  counts.textures, counts.ownTextures, counts.flats, counts.ownFlats);
    columns.push_back(text);
  }
  return columns;
}

ListExtras UmapinfoListing(const std::string& path, const std::vector<std::string>& levels,
                           bool withEntries) {
  ScanProgress quiet;
  const SourceLevels source(path, quiet);
  const umapinfo::SourceReading reading =
      umapinfo::ReadSource(source, std::set<std::string>(levels.begin(), levels.end()));
  ListExtras extras;
  if (withEntries && !reading.info.umapinfoError.empty()) {
    extras.error = "cannot read its UMAPINFO: " + reading.info.umapinfoError;
    return extras;
  }
  std::set<std::string> held;
  for (const std::string& level : levels) {
    const std::string name = UpperCased(level);
    held.insert(name);
    std::vector<std::string>& lines = extras.underLevel[level];
    const umapinfo::MapEntry* entry =
        reading.info.umapinfo ? reading.info.umapinfo->Find(name) : nullptr;
    if (withEntries && entry != nullptr) lines = EntryLines(*entry);
    const auto slot = umapinfo::ParseMapSlot(name);
    const auto facts = reading.levels.find(name);
    if (!slot || facts == reading.levels.end()) continue;
    for (const std::string& note : umapinfo::LevelNotes(*slot, facts->second))
      lines.push_back("note: " + note);
  }
  if (!withEntries) return extras;
  if (!reading.hasUmapinfo) extras.after.push_back("no UMAPINFO lump");
  if (!reading.info.umapinfo) return extras;
  for (const umapinfo::MapEntry& entry : reading.info.umapinfo->entries) {
    if (held.contains(entry.map)) continue;
    extras.after.push_back("UMAPINFO entry for " + entry.map + ", a level the file does not hold:");
    for (const std::string& line : EntryLines(entry)) extras.after.push_back("  " + line);
  }
  return extras;
}

}  // namespace cairnmill::pack

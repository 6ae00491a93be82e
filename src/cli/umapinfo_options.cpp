/*
 * Words the results of the UMAPINFO code for the command line: a refusal when the slots mix two
 * games, warnings on stderr and the lump's text for a build, and entry and note lines for a
 * listing. Reading, planning and writing are left to the umapinfo functions, and nothing is kept
 * between calls.
 */
#include "cli/umapinfo_options.h"

#include <cstdio>
#include <set>

#include "platform/text.h"
#include "wad/umapinfo/slot_rules.h"
#include "wad/umapinfo/source_info.h"

namespace cairnmill::cli {

namespace {

constexpr const char* kProgram = "cairnmill-build";

std::vector<std::string> EntryLines(const umapinfo::MapEntry& entry) {
  std::vector<std::string> lines;
  for (const umapinfo::Property& property : entry.properties) {
    // Each property is written as a document of its own, and the line between the opening brace
    // and the closing one is cut out. The 4 is the length of the brace, newline and two spaces
    // searched for, so this depends on Write keeping that layout.
    const std::string text = umapinfo::Write(umapinfo::Document{{{entry.map, {property}}}});
    const size_t start = text.find("{\n  ") + 4;
    lines.push_back("UMAPINFO " + text.substr(start, text.find("\n}") - start));
  }
  return lines;
}

}  // namespace

std::optional<std::string> CheckUmapinfoTargets(const UmapinfoOptions& options,
                                                const std::vector<std::string>& targets) {
  if (!options.write) return std::nullopt;
  // Holds one value per game, so two values mean a mix: E1M1 with E2M3 leaves one, E1M1 with MAP01
  // leaves two. Targets that do not parse as a slot are passed over.
  std::set<bool> games;
  for (const std::string& target : targets) {
    if (const auto slot = umapinfo::ParseMapSlot(target)) games.insert(slot->doom2);
  }
  if (games.size() < 2) return std::nullopt;
  return "--umapinfo needs the slots of one game: ExMy or MAPxx, not both";
}

// Warnings are printed whether or not a lump results; nullopt means the plan has none to write.
std::optional<std::string> PlanAndWarn(const std::vector<umapinfo::SlotSource>& slots,
                                       bool writeUmapinfo, const ShownName& shown,
                                       SourceTable& sources) {
  const umapinfo::PackPlan plan = umapinfo::PlanPackFromSources(slots, writeUmapinfo, sources);
  for (const umapinfo::SourceNote& note : plan.sourceNotes)
    std::fprintf(stderr, "%s: warning: %s: %s\n", kProgram, shown(note.path).c_str(),
                 note.message.c_str());
  for (const umapinfo::SlotWarning& warning : plan.outcome.warnings) {
    std::fprintf(stderr, "%s: warning: %s (%s:%s): %s\n", kProgram,
                 umapinfo::SlotName(warning.target).c_str(), shown(warning.file).c_str(),
                 umapinfo::SlotName(warning.source).c_str(), warning.message.c_str());
  }
  if (!plan.outcome.umapinfo) return std::nullopt;
  return umapinfo::Write(*plan.outcome.umapinfo);
}

ListExtras UmapinfoListing(const std::string& path, const std::vector<std::string>& levels,
                           bool withEntries) {
  ScanProgress quiet;
  const SourceLevels source(path, quiet);
  const umapinfo::SourceReading reading =
      umapinfo::ReadSource(source, std::set<std::string>(levels.begin(), levels.end()));
  ListExtras extras;
  // An unreadable UMAPINFO stops the listing only when its entries were asked for; otherwise the
  // level notes are still gathered.
  if (withEntries && !reading.info.umapinfoError.empty()) {
    extras.error = "cannot read its UMAPINFO: " + reading.info.umapinfoError;
    return extras;
  }
  std::set<std::string> held;
  for (const std::string& level : levels) {
    const std::string name = UpperCased(level);
    held.insert(name);
    // The lookup creates the key, so a level with nothing to say still gets an empty list. The key
    // is the name as given, while the searches below use the upper-cased one.
    std::vector<std::string>& lines = extras.underLevel[level];
    const umapinfo::MapEntry* entry =
        reading.info.umapinfo ? reading.info.umapinfo->Find(name) : nullptr;
    // This assignment replaces the whole list, so it has to come before the notes are appended.
    if (withEntries && entry != nullptr) lines = EntryLines(*entry);
    const auto slot = umapinfo::ParseMapSlot(name);
    const auto facts = reading.levels.find(name);
    // Skips the notes only; entry lines already set for the level stay.
    if (!slot || facts == reading.levels.end()) continue;
    for (const std::string& note : umapinfo::LevelNotes(*slot, facts->second))
      lines.push_back("note: " + note);
  }
  if (!withEntries) return extras;
  extras.withEntries = true;
  if (!reading.hasUmapinfo) extras.after.push_back("no UMAPINFO lump");
  if (!reading.info.umapinfo) return extras;
  extras.entries = reading.info.umapinfo->entries;
  for (const umapinfo::MapEntry& entry : reading.info.umapinfo->entries) {
    // Entries of held levels were listed under them above. With MAP01 in the file and entries for
    // MAP01 and MAP02, only MAP02's lines go after the levels.
    if (held.contains(entry.map)) continue;
    extras.after.push_back("UMAPINFO entry for " + entry.map + ", a level the file does not hold:");
    for (const std::string& line : EntryLines(entry)) extras.after.push_back("  " + line);
  }
  return extras;
}

}  // namespace cairnmill::cli

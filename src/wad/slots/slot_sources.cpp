/*
 * Turns the chosen slots and their source files into a finished slot plan. Each distinct path is
 * read once for all the levels wanted from it, and each level found there becomes a PackLevel
 * pointing into that reading. Name pictures take two stages: before planning, their directory
 * entries are checked and pack names reserved; after it, bytes are read just for the pictures the
 * outcome lists. Damaged map information and damaged picture entries become notes in the plan.
 */
#include "wad/slots/slot_sources.h"

#include <map>
#include <set>

namespace cairnmill::slots {

namespace {

// A lump name for a level's name picture in the pack: from its new slot (LVE1M1,
// LVMAP01), with a letter added where that is taken.
std::string FreshPictureName(const MapSlot& target, const NameTaken& taken,
                             std::set<std::string>& chosen) {
  const std::string base = "LV" + SlotName(target);
  // An empty `taken` rules nothing out; names handed out earlier in this run still count through
  // `chosen`.
  const auto free = [&](const std::string& name) {
    return !chosen.contains(name) && !(taken && taken(name));
  };
  std::string name = base;
  // Lump names hold eight characters, so the base is cut to seven before the letter: LVMAP01
  // becomes LVMAP01A, then LVMAP01B, and LVE1M1 becomes LVE1M1A.
  for (char letter = 'A'; !free(name) && letter <= 'Z'; ++letter) name = base.substr(0, 7) + letter;
  chosen.insert(name);
  return name;
}

// The source's own picture of the level's name, when the level is moved and the source
// holds one that lies within the file: only its directory entry is looked at here.
std::optional<PackLevel::NamePicture> OwnNamePicture(const SourceLevels& source,
                                                     const MapSlot& from, const MapSlot& to,
                                                     const NameTaken& taken,
                                                     std::set<std::string>& chosen,
                                                     std::vector<SourceNote>& notes) {
  const std::optional<std::string> lump = GameNamePicture(from);
  // A level that stays in its slot needs no renamed picture, and both the old and the new slot
  // must be ones the game has a picture for.
  if (from == to || !lump || !GameNamePicture(to)) return std::nullopt;
  const WadDirectoryEntry* entry = source.LastOutsideLevels(*lump);
  if (entry == nullptr || entry->lumpSize == 0) return std::nullopt;
  try {
    source.Source().CheckLump(*entry);
  } catch (const WadError& error) {
    // Only damage to the lump is turned into a note, and the level goes on without its picture;
    // other errors reach the caller.
    if (error.Kind() != WadErrorKind::kDamaged) throw;
    notes.push_back({source.Source().Path(), std::string(error.what()) + "; it is not carried"});
    return std::nullopt;
  }
  // The name is reserved last, so a rejected picture uses up none.
  return PackLevel::NamePicture{*lump, FreshPictureName(to, taken, chosen)};
}

// The picture the plan chose, from the source it was found in (the same directory).
ExtraLump ReadPicture(const SourceLevels& source, const CarriedPicture& picture) {
  std::optional<std::vector<uint8_t>> bytes = source.ReadLastLump(picture.sourceLump);
  if (!bytes) {
    throw WadError(WadErrorKind::kDamaged, source.Source().Path(), "no lump " + picture.sourceLump);
  }
  return ExtraLump{MakeLumpName(picture.packLump), std::move(*bytes)};
}

}  // namespace

SlotPlan PlanSlotsFromSources(const std::vector<SlotSource>& slots, bool writeUmapinfo,
                              SourceTable& sources, bool endAfterLast, const NameTaken& taken,
                              GameMenu menu, const CopiedLevelFacts* copied) {
  ScanProgress quiet;
  std::map<std::string, std::set<std::string>> levelsOfFile;
  for (const SlotSource& slot : slots) levelsOfFile[slot.path].insert(slot.level.Text());
  SlotPlan plan;
  // The PackLevels keep pointers to the `info` in these readings, so the map must outlive
  // PlanSlots; std::map leaves its elements in place as others are added.
  std::map<std::string, SourceReading> readings;
  for (const auto& [path, levels] : levelsOfFile) {
    SourceReading& reading = readings[path] =
        ReadSource(sources.Open(path, quiet), levels, writeUmapinfo,
                   copied != nullptr ? copied->Of(path) : nullptr);
    for (const std::string& damaged : reading.damagedLumps)
      plan.sourceNotes.push_back({path, damaged + "; its map information there is not used"});
    if (reading.info.umapinfoError)
      plan.sourceNotes.push_back({path, "its UMAPINFO cannot be read (" +
                                            *reading.info.umapinfoError +
                                            "); its entries are not used"});
  }
  std::vector<PackLevel> levels;
  std::set<std::string> chosenNames;
  for (const SlotSource& slot : slots) {
    const SourceReading& reading = readings.at(slot.path);
    const auto facts = reading.levels.find(slot.level.Text());
    // A level its source's reading does not hold is left out of the plan.
    if (facts == reading.levels.end()) continue;
    const MapSlot target = SlotOf(slot.target);
    const MapSlot source = SlotOf(slot.level);
    // Positional initialisation: the order must match PackLevel's fields. `namePicture` comes
    // before `patchCarried` there, so both are set afterwards.
    PackLevel level{target,           source,         slot.path,         &reading.info,
                    facts->second,    slot.givenName, slot.carriedMusic, slot.namedMusic,
                    slot.musicCarried};
    level.patchCarried = slot.patchCarried;
    // A name from the command line rules out the source's picture.
    if (writeUmapinfo && !level.givenName)
      level.namePicture = OwnNamePicture(sources.Open(slot.path, quiet), source, target, taken,
                                         chosenNames, plan.sourceNotes);
    levels.push_back(std::move(level));
  }
  plan.outcome = PlanSlots(levels, writeUmapinfo, endAfterLast, menu);
  for (const CarriedPicture& picture : plan.outcome.pictures)
    plan.pictures.push_back(ReadPicture(sources.Open(picture.file, quiet), picture));
  return plan;
}

}  // namespace cairnmill::slots

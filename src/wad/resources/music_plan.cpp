#include "wad/resources/music_plan.h"

#include <algorithm>

#include "wad/music_names.h"
#include "wad/umapinfo/level_names.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::resources {

namespace {

std::string TextOf(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// The track the source's own map information names for a level: its UMAPINFO's music,
// else its ZMAPINFO's or MAPINFO's.
std::optional<std::string> NamedTrackOf(const ResourceCatalog& source, const std::string& map) {
  const WadIndex& wad = source.Wad();
  if (const auto lump = wad.FindLast("UMAPINFO")) {
    const umapinfo::ParseOutcome parsed = umapinfo::Parse(TextOf(wad.Read(*lump)));
    const umapinfo::MapEntry* entry = parsed.document ? parsed.document->Find(map) : nullptr;
    const umapinfo::Property* music = entry ? entry->Find("music") : nullptr;
    if (music != nullptr && !music->values.empty()) return CanonicalName(music->values[0].text);
  }
  for (const char* name : {"ZMAPINFO", "MAPINFO"}) {
    const auto lump = wad.FindLast(name);
    if (!lump) continue;
    const auto levels = umapinfo::ReadMapInfoLevels(TextOf(wad.Read(*lump)));
    const auto found = levels.find(map);
    if (found != levels.end() && !found->second.music.empty())
      return CanonicalName(found->second.music);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

MusicPlanner::MusicPlanner(const GameResources& game, TakenNames& taken,
                           const std::vector<LevelSource>& levels)
    : game_(game), taken_(taken) {
  for (const LevelSource& level : levels) filled_.insert(level.targetMap);
}

// The level's own track goes under the name its new slot plays, unless another slot
// plays that name too (E3M4 and E4M1 share D_E3M4) or another track holds it: a UMAPINFO
// then points the slot at a name of its own, and without one the track is left out, said.
// A level whose source's map information names its track (with a UMAPINFO) plays that
// one, so its slot's track is not carried.
void MusicPlanner::AddLevel(const LevelSource& level) {
  if (game_.umapinfo && CarryNamedMusic(level)) return;
  const auto sourceName = MusicLumpFor(level.sourceMap);
  if (!sourceName) return;
  const auto lump = level.catalog->LooseLump(*sourceName);
  if (!lump) return;
  const Bytes& bytes = level.catalog->LumpBytes(*lump);
  const auto targetName = MusicLumpFor(level.targetMap);
  // A slot without a standard track plays the level's own under a name of its own, to
  // which only a UMAPINFO can point.
  if (!targetName) {
    if (game_.umapinfo) musicOfSlot_[level.targetMap] = CarryTrack(bytes, level);
    return;
  }
  if (game_.catalog != nullptr) {
    const auto iwad = game_.catalog->LooseLump(*targetName);
    if (iwad && game_.catalog->LumpBytes(*iwad) == bytes) return;
  }
  const CarriedMusic* held = nullptr;
  for (const CarriedMusic& music : carried_) {
    if (music.name == *targetName) held = &music;
  }
  if (held != nullptr && held->bytes == bytes) {
    musicOfSlot_[level.targetMap] = *targetName;
    return;
  }
  const std::vector<std::string> others = OthersPlaying(*targetName, level.targetMap);
  if (held == nullptr && others.empty()) {
    carried_.push_back(CarriedMusic{*targetName, bytes, level.targetMap, level.shownSource});
    musicOfSlot_[level.targetMap] = *targetName;
    return;
  }
  if (game_.umapinfo) {
    musicOfSlot_[level.targetMap] = CarryTrack(bytes, level);
    return;
  }
  warnings_.push_back(level.targetMap + " (" + level.shownSource + ":" + level.sourceMap +
                      "): its music would go under " + *targetName + ", which " +
                      JoinNames(others) + (others.size() == 1 ? " plays" : " play") +
                      " too; it is left out (--umapinfo gives it a name of its own)");
}

// The slots of the game other than `target` that play `lump` where nothing names
// another: those the pack fills and those the IWAD holds (all, without an IWAD).
std::vector<std::string> MusicPlanner::OthersPlaying(const std::string& lump,
                                                     const std::string& target) const {
  std::vector<std::string> others;
  for (std::string& slot : SlotsPlaying(lump)) {
    if (slot == target) continue;
    const bool held = game_.catalog == nullptr || game_.catalog->Wad().FindLast(slot);
    if (filled_.contains(slot) || held) others.push_back(std::move(slot));
  }
  return others;
}

// The track under a name no other lump has and no other slot plays: D_ and the slot
// ("D_E4M1", "D_MAP40"), or a fresh one; the same track carried already keeps its name.
// `preferred` (a name the source's map information gives) is kept where it is free.
std::string MusicPlanner::CarryTrack(const Bytes& bytes, const LevelSource& level,
                                     const std::string& preferred) {
  for (const CarriedMusic& music : carried_) {
    if (music.bytes == bytes && (preferred.empty() || music.name == preferred)) return music.name;
  }
  std::string name = preferred.empty() ? "D_" + level.targetMap : preferred;
  const bool carried = std::any_of(carried_.begin(), carried_.end(),
                                   [&](const CarriedMusic& music) { return music.name == name; });
  const bool games = game_.catalog != nullptr && game_.catalog->LooseLump(name).has_value();
  if (name.size() > 8 || carried || games || (preferred.empty() && taken_.Contains(name)) ||
      !OthersPlaying(name, level.targetMap).empty())
    name = taken_.Fresh(name);
  taken_.Add(name);
  carried_.push_back(CarriedMusic{name, bytes, level.targetMap, level.shownSource});
  return name;
}

// The track the source's UMAPINFO or MAPINFO names for the level, carried under its own
// name (or a fresh one where another track, the IWAD or another slot has the name).
// Whether the level plays a named track: one carried, or the game's.
bool MusicPlanner::CarryNamedMusic(const LevelSource& level) {
  const std::optional<std::string> named = NamedTrackOf(*level.catalog, level.sourceMap);
  if (!named) return false;
  const auto lump = level.catalog->LooseLump(*named);
  if (!lump) return game_.catalog != nullptr && game_.catalog->LooseLump(*named).has_value();
  const Bytes& bytes = level.catalog->LumpBytes(*lump);
  if (game_.catalog != nullptr) {
    const auto iwad = game_.catalog->LooseLump(*named);
    if (iwad && game_.catalog->LumpBytes(*iwad) == bytes) return true;
  }
  namedMusic_[level.targetMap][*named] = CarryTrack(bytes, level, *named);
  return true;
}

}  // namespace cairnmill::resources

/*
 * Fills and looks up the slots of a build, and tells which targets and which game they belong to.
 * FillSlot fixes a slot's real file at once, while UsedTargets later lists the slots that have a
 * file name. TableTargets and TableShows cover just the panel's own range, which the stored slots
 * may exceed.
 */
#include "prompts/level_slots.h"

#include "platform/dos_names.h"
#include "wad/wad_names.h"
#include "wad/wad_summary.h"

namespace cairnmill {

MapName LevelSlot::LevelOf(int episode, int mission) {
  const std::optional<MapName> level =
      episode == 0 ? MapName::Numbered(mission) : MapName::Episodic(episode, mission);
  return level.value_or(MapName::NoLevel());
}

void FillSlot(LevelSlot& slot, const std::string& fileName, int16_t sourceEpisode,
              int16_t sourceMission, const std::string& directory) {
  slot.fileName = fileName;
  slot.sourceEpisode = sourceEpisode;
  slot.sourceMission = sourceMission;
  slot.directory = directory;
  // The name as the build completes it, resolved now while the folder's names are the
  // ones the dialog listed.
  slot.realPath = ResolveDosPath(directory, TidyWadName(fileName));
}

const LevelSlot& LevelSlotTable::At(const MapName& target) const {
  // One empty slot serves every miss, so a lookup in a const table adds no entry.
  static const LevelSlot kEmpty;
  const auto found = slots_.find(target);
  return found == slots_.end() ? kEmpty : found->second;
}

std::vector<MapName> LevelSlotTable::UsedTargets() const {
  std::vector<MapName> targets;
  for (const auto& [target, slot] : slots_) {
    // The non-const At adds an empty slot merely by being asked, so entries without a file are
    // passed over.
    if (slot.Used()) targets.push_back(target);
  }
  return targets;
}

std::optional<Game> GameOfLevels(const std::string& path) {
  WadSummary summary;
  // A true result from SummariseWad means failure.
  if (SummariseWad(path, summary) || summary.levels.empty()) return std::nullopt;
  int doom2 = 0;
  // Each MAPxx counts up and each ExMy down: three against two leave 1, Doom II. A tie leaves 0,
  // which is Doom.
  for (const LevelSummary& level : summary.levels) doom2 += level.map.IsEpisodic() ? -1 : 1;
  return doom2 > 0 ? Game::kDoom2 : Game::kDoom;
}

std::vector<MapName> TableTargets(Game game) {
  std::vector<MapName> targets;
  if (game == Game::kDoom2) {
    for (int map = 1; map <= LevelSlotTable::kMaps; ++map)
      targets.push_back(*MapName::Numbered(map));
    return targets;
  }
  for (int episode = 1; episode <= LevelSlotTable::kEpisodes; ++episode) {
    for (int mission = 1; mission <= LevelSlotTable::kMissions; ++mission)
      targets.push_back(*MapName::Episodic(episode, mission));
  }
  return targets;
}

// False for MAP33 or E4M1, though the table can hold both.
bool TableShows(Game game, const MapName& target) {
  if (game == Game::kDoom2)
    return !target.IsEpisodic() && target.Mission() <= LevelSlotTable::kMaps;
  return target.IsEpisodic() && target.Episode() <= LevelSlotTable::kEpisodes;
}

}  // namespace cairnmill

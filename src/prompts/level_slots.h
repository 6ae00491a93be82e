// The tool's working document: which WAD file and level goes into each target slot. The
// panel shows the 27 slots E1M1 to E3M9, or MAP01 to MAP32 for Doom II; a slot file may
// fill others too (E4M1, MAP33), which the table keeps and the build writes all the same.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wad/game.h"
#include "wad/map_name.h"

namespace cairnmill {

struct LevelSlot {
  std::string fileName;  // as the Load file dialog returned it; empty: slot not used
  // The level to take: ExMy, or MAPxx with episode 0 and the map number as the mission.
  int16_t sourceEpisode = 0;
  int16_t sourceMission = 0;
  // The directory that was current when the slot was filled; its file is opened there.
  std::string directory;
  // The file the name resolved to when the slot was filled (the real name behind an 8.3
  // alias, in `directory`): the build reads this file, so a new file that takes over the
  // alias later is never read in its place. Empty: the name is resolved at the build.
  std::string realPath;

  bool Used() const { return !fileName.empty(); }
  // The source level as a map name; E0M0 (which no marker names) for numbers out of range.
  MapName Source() const { return LevelOf(sourceEpisode, sourceMission); }

  // ExMy for an episode 1-9, MAPxx for episode 0; E0M0 otherwise.
  static MapName LevelOf(int episode, int mission);
};

// Fills a slot with a file chosen in `directory` and the level it gives (episode 0: the
// map number `sourceMission`).
void FillSlot(LevelSlot& slot, const std::string& fileName, int16_t sourceEpisode,
              int16_t sourceMission, const std::string& directory);

class LevelSlotTable {
 public:
  static constexpr int kEpisodes = 3;
  static constexpr int kMissions = 9;
  static constexpr int kMaps = 32;

  // Episode 1-3, mission 1-9 (or any level an ExMy name holds).
  LevelSlot& At(int episode, int mission) { return At(LevelSlot::LevelOf(episode, mission)); }
  const LevelSlot& At(int episode, int mission) const {
    return At(LevelSlot::LevelOf(episode, mission));
  }
  LevelSlot& At(const MapName& target) { return slots_[target]; }
  // An empty slot for a target never filled.
  const LevelSlot& At(const MapName& target) const;

  // The targets of the used slots, in the order a build writes them.
  std::vector<MapName> UsedTargets() const;

 private:
  std::map<MapName, LevelSlot> slots_;
};

// The game most of the levels of the WAD at `path` belong to; nothing for a file that
// cannot be read or holds no level.
std::optional<Game> GameOfLevels(const std::string& path);

// The targets the panel's table shows for the game: E1M1 ... E3M9 or MAP01 ... MAP32.
std::vector<MapName> TableTargets(Game game);
bool TableShows(Game game, const MapName& target);

}  // namespace cairnmill

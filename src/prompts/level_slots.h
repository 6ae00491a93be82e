// The tool's working document: which WAD file and level goes into each of the 27 target
// slots E1M1 to E3M9.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace cairnmill {

struct LevelSlot {
  std::string fileName;  // as the Load file dialog returned it; empty: slot not used
  int16_t sourceEpisode = 0;
  int16_t sourceMission = 0;
  // The directory that was current when the slot was filled; its file is opened there.
  std::string directory;
  // The file the name resolved to when the slot was filled (the real name behind an 8.3
  // alias, in `directory`): the build reads this file, so a new file that takes over the
  // alias later is never read in its place. Empty: the name is resolved at the build.
  std::string realPath;

  bool Used() const { return !fileName.empty(); }
};

// Fills a slot with a file chosen in `directory` and the level it gives.
void FillSlot(LevelSlot& slot, const std::string& fileName, int16_t sourceEpisode,
              int16_t sourceMission, const std::string& directory);

class LevelSlotTable {
 public:
  static constexpr int kEpisodes = 3;
  static constexpr int kMissions = 9;

  // Episode 1-3, mission 1-9.
  LevelSlot& At(int episode, int mission) { return slots_[episode][mission]; }
  const LevelSlot& At(int episode, int mission) const { return slots_[episode][mission]; }

 private:
  // Index 0 of either range is never used.
  std::array<std::array<LevelSlot, kMissions + 1>, kEpisodes + 1> slots_;
};

}  // namespace cairnmill

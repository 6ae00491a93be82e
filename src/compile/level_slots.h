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

  bool Used() const { return !fileName.empty(); }
};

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

// The music a build with resources carries: each level's track under the lump its new
// slot plays, or, with a UMAPINFO to point at it, under a name of its own (a slot without
// a standard track, a lump another slot plays too), and the tracks a source's map
// information names.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "wad/resources/resource_output.h"
#include "wad/resources/resource_plan.h"
#include "wad/resources/resource_pool.h"

namespace cairnmill::resources {

class MusicPlanner {
 public:
  // `taken`: every name the pack's lumps may not take, shared with the other resources;
  // `levels`: all the pack's levels, whose slots are filled.
  MusicPlanner(const GameResources& game, TakenNames& taken,
               const std::vector<LevelSource>& levels);

  void AddLevel(const LevelSource& level);

  const std::vector<CarriedMusic>& Carried() const { return carried_; }
  // Slot to the music lump carried for it.
  const std::map<std::string, std::string>& MusicOfSlot() const { return musicOfSlot_; }
  // Slot to the tracks its source's map information names, each to its name in the pack.
  const std::map<std::string, std::map<std::string, std::string>>& NamedMusic() const {
    return namedMusic_;
  }
  // A track left out, each in the words of a build's warning.
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  std::vector<std::string> OthersPlaying(const std::string& lump, const std::string& target) const;
  std::string CarryTrack(const Bytes& bytes, const LevelSource& level,
                         const std::string& preferred = "");
  bool CarryNamedMusic(const LevelSource& level);

  const GameResources& game_;
  TakenNames& taken_;
  std::vector<CarriedMusic> carried_;
  std::map<std::string, std::string> musicOfSlot_;
  std::map<std::string, std::map<std::string, std::string>> namedMusic_;
  std::set<std::string> filled_;  // the slots the pack fills
  std::vector<std::string> warnings_;
};

}  // namespace cairnmill::resources

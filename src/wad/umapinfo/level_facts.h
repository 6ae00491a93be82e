// What a level's own data says about how it ends: its exit lines, its sectors tagged for
// the boss rules, the monsters on it. Read from Doom-format, Hexen-format and UDMF maps.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace cairnmill::umapinfo {

// The lumps of one level that the facts come from; absent lumps are empty.
struct LevelLumps {
  std::string things{};
  std::string linedefs{};
  std::string sectors{};
  std::string textmap{};     // UDMF: the other three are not used
  bool hexenFormat = false;  // a BEHAVIOR lump: Hexen-format records and specials
};

struct LevelFacts {
  bool normalExit = false;
  bool secretExit = false;
  std::set<int> sectorTags;        // only the tags the boss rules act on: 666, 667
  std::map<int, int> thingCounts;  // editor number to how many
  int Count(int thingType) const {
    const auto found = thingCounts.find(thingType);
    return found == thingCounts.end() ? 0 : found->second;
  }
};

// Records cut short at the end of a lump are ignored, as the engines cannot use them.
LevelFacts ReadLevelFacts(const LevelLumps& lumps);
LevelFacts ReadUdmfFacts(std::string_view textmap);

}  // namespace cairnmill::umapinfo

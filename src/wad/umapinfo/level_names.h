// Level names and tracks that a source gives outside UMAPINFO: the `map` lines of a
// ZDoom-style MAPINFO, and the level-name texts of a DEHACKED patch.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace cairnmill::umapinfo {

struct MapInfoLevel {
  std::string name{};        // empty when the line gives none (or only a LANGUAGE lookup)
  std::string music{};       // empty when none is given
  std::string next{};        // the map names of `next` and `secretnext`, when they are
  std::string secretNext{};  // map names (not an ending such as EndGame1)
};
// Keyed by map name in upper case ("E1M1", "MAP07").
std::map<std::string, MapInfoLevel> ReadMapInfoLevels(std::string_view text);

// Level names from a DEHACKED patch: BEX [STRINGS] entries (HUSTR_E1M1, HUSTR_1,
// PHUSTR_1, THUSTR_1) and "Text" replacements of the original automap names.
std::map<std::string, std::string> ReadDehackedLevelNames(std::string_view text);

// A name without the automap label the engines put before it ("E1M1: ", "level 3: ",
// "C1M1: "), since a UMAPINFO levelname is shown after its own label.
std::string WithoutMapLabel(std::string_view name);

}  // namespace cairnmill::umapinfo

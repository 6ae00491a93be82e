// What breaks the original executables' fixed limits, as far as a PWAD's lumps tell it:
// for --check --vanilla. Ports that remove the limits play such a pack; the DOS
// executables crash or misdraw.
#pragma once

#include <string>
#include <vector>

#include "wad/resources/level_usage.h"
#include "wad/resources/wad_levels.h"
#include "wad/thing_types.h"

namespace cairnmill::resources {

// Linedefs, sidedefs and vertexes are numbered by signed 16-bit fields.
inline constexpr size_t kVanillaMaxRecords = 32767;
// The blockmap's offsets are 16-bit.
inline constexpr size_t kVanillaMaxBlockmap = 65535;
// The engines' fixed tables: MAXANIMS animations, MAXSWITCHES switch pairs.
inline constexpr size_t kVanillaMaxAnims = 32;
inline constexpr size_t kVanillaMaxSwitches = 50;

// One line per limit the level breaks: "32768 linedefs, more than the 32767 ...".
std::vector<std::string> LevelLimitProblems(const SourceLevel& level, const LevelUsage& usage,
                                            Game game);
// The same for the pack's ANIMATED and SWITCHES lumps. Throws WadError and
// ResourceFormatError.
std::vector<std::string> PackLimitProblems(const WadIndex& wad);

// The thing numbers the pack's DEHACKED patches give to things ("ID # = N"), which a
// level may place.
std::vector<int> DehackedThingNumbers(const WadIndex& wad);

}  // namespace cairnmill::resources

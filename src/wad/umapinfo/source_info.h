// Reads from a source WAD what the UMAPINFO plan and the slot warnings need: its map
// information lumps (UMAPINFO, ZMAPINFO or MAPINFO, DEHACKED) and the lumps of the levels
// asked for that tell how they end.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "wad/source_levels.h"
#include "wad/umapinfo/level_facts.h"
#include "wad/umapinfo/pack_plan.h"

namespace cairnmill::umapinfo {

struct SourceReading {
  SourceInfo info;
  bool hasUmapinfo = false;
  // Map information lumps that reach past the end of the file: the build does not copy
  // them, so they are passed over with a note instead of failing it.
  std::vector<std::string> damagedLumps;
  std::map<std::string, LevelFacts> levels;  // keyed by map name in upper case; found only
};

// From the source as the build reads it. Throws WadError as the build would for its
// lumps. The last lump of a name counts, as in the engines. withNames: the level names and
// the order the source's MAPINFO and DEHACKED give too, which only a UMAPINFO lump
// written for the pack needs; its UMAPINFO is read either way (its boss actions bear on
// the slot warnings).
SourceReading ReadSource(const SourceLevels& source, const std::set<std::string>& levelNames,
                         bool withNames = true);

}  // namespace cairnmill::umapinfo

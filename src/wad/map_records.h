// The binary records of a Doom- or Hexen-format level: each record's size and where the
// fields the tools read lie in it. The one table of them: the resource scan, the level
// facts of the slot warnings and UMAPINFO, the complevel a level needs, the vanilla limits
// and the pack's picture all read records through it.
#pragma once

#include <cstddef>

#include "wad/level_lumps.h"

namespace cairnmill {

struct MapRecords {
  size_t thingSize = 0;      // THINGS
  size_t thingType = 0;      // the editor number, 16 bits
  size_t lineSize = 0;       // LINEDEFS
  size_t lineSpecial = 0;    // the action special
  bool byteSpecial = false;  // a one-byte special (Hexen), else 16 bits (Doom)
  size_t thingFlags = 0;     // the skill, mode and port flags, 16 bits
  size_t lineFlags = 0;      // 16 bits
  size_t lineSides = 0;      // the front side, then the back, 16 bits each; they end the record
};

// Doom: things of x, y, angle, type, flags; lines of two vertexes, flags, special, tag,
// two sides. Hexen: things of tid, x, y, z, angle, type, flags, special, five arguments;
// lines of two vertexes, flags, a one-byte special, five arguments, two sides.
inline constexpr MapRecords kDoomRecords{10, 6, 14, 6, false, 8, 4, 10};
inline constexpr MapRecords kHexenRecords{20, 10, 16, 6, true, 12, 4, 12};

// The records of a binary format; UDMF's level is text and has none (Doom's are given).
constexpr const MapRecords& RecordsOf(LevelFormat format) {
  return format == LevelFormat::kHexen ? kHexenRecords : kDoomRecords;
}

// SIDEDEFS and SECTORS are alike in both formats.
inline constexpr size_t kSidedefSize = 30;
inline constexpr size_t kSidedefTextures[] = {4, 12, 20};  // upper, lower, middle
inline constexpr size_t kSectorSize = 26;
inline constexpr size_t kSectorFlats[] = {4, 12};  // floor, ceiling
inline constexpr size_t kSectorSpecial = 22;
inline constexpr size_t kSectorTag = 24;

// What the pack's picture reads of a level's map: lines of both formats start with their
// two vertexes and their flags, and end with their two sides; a vertex is x and y, a side
// ends with its sector, and a sector starts with its floor and ceiling heights.
inline constexpr size_t kLineVertexes[] = {0, 2};
inline constexpr unsigned kNoSide = 0xFFFF;      // a line's side number: none
inline constexpr unsigned kLineSecret = 0x20;    // a line flag: drawn on the map as a wall
inline constexpr unsigned kLineNotOnMap = 0x80;  // a line flag: never drawn on the map
inline constexpr size_t kVertexSize = 4;
inline constexpr size_t kSidedefSector = 28;
inline constexpr size_t kSectorHeights[] = {0, 2};  // floor, ceiling

}  // namespace cairnmill

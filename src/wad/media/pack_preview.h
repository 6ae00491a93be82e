// The picture of a pack a modder looks at before a release: every slot's map from above,
// its lines in the automap's colours, in a grid, each with its slot, the level's name,
// its source and its warnings.
#pragma once

#include <string>
#include <vector>

#include "wad/media/doom_picture.h"
#include "wad/media/palette.h"
#include "wad/source_levels.h"

namespace cairnmill::media {

// The automap's colours (the first entry of each of its ranges in the game's palette).
inline constexpr uint8_t kWallColour = 176;         // one-sided: red
inline constexpr uint8_t kFloorStepColour = 64;     // the floor changes: brown
inline constexpr uint8_t kCeilingStepColour = 231;  // the ceiling changes: yellow
inline constexpr uint8_t kOpenLineColour = 96;      // nothing changes (the map cheat's grey)

struct MapLine {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t colour = kWallColour;
};

struct MapDrawing {
  std::vector<MapLine> lines;
  std::string note;  // why there are none ("UDMF: not drawn")
};

// The lines of a Doom or Hexen format level; lines the level hides from the automap are
// left out. Throws WadError.
MapDrawing DrawingOf(const SourceWad& wad, const SourceLevel& level);

struct PreviewSlot {
  std::string slot;
  std::string name;
  std::string source;
  std::vector<std::string> warnings;
  MapDrawing map;
};

// A PNG of the grid.
Bytes DrawPreview(const std::vector<PreviewSlot>& slots, const Palette& palette);

}  // namespace cairnmill::media

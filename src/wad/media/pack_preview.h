// The picture of a pack a modder looks at before a release: every slot's map from above,
// its lines in the automap's colours, in a grid, each with its slot, the level's name,
// its source and its warnings. The grid is one image of palette indexes, each map drawn
// into it as its lines are read, and written as a paletted PNG.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wad/map_records.h"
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

// The lines of one level of any format, read from its lumps without holding one whole:
// Doom and Hexen lines a block at a time, beside the vertexes, sides and sectors their
// numbers can reach; a UDMF TEXTMAP a block at a time, keeping what its lines need. Lines
// the level hides from the automap are left out.
class LevelLines {
 public:
  // Reads the tables the lines refer to (a UDMF text whole, block by block). Throws
  // WadError (kDamaged for a lump the file does not hold, or no longer does).
  LevelLines(const SourceWad& wad, const SourceLevel& level);

  // Calls visit for each line in the level's order, as often as asked. Throws WadError as
  // the reading of the tables does.
  void ForEach(const std::function<void(const MapLine&)>& visit) const;
  // What was left out or could not be read ("TEXTMAP damaged: drawn up to line 10"), or
  // nothing.
  const std::string& Note() const { return note_; }

  // What the lines refer to, as read: vertexes, the sector each side faces, the sectors'
  // heights, and a UDMF level's lines.
  struct Point {
    int32_t x = 0, y = 0;
  };
  struct Heights {
    int32_t floor = 0, ceiling = 0;
  };
  struct TextLine {
    int32_t v1 = -1, v2 = -1, front = -1, back = -1;
    bool secret = false;
  };
  struct Tables {
    std::vector<Point> vertexes;
    std::vector<int32_t> sideSectors;
    std::vector<Heights> sectors;
    std::vector<TextLine> textLines;
  };

 private:
  void ReadBinaryTables(const SourceLevel& level);
  void ReadText(const WadDirectoryEntry& textmap);
  void ForEachBinary(const std::function<void(const MapLine&)>& visit) const;
  std::optional<MapLine> Resolved(int v1, int v2, int front, int back, bool secret) const;

  const SourceWad& wad_;
  std::optional<WadDirectoryEntry> linedefs_;  // Doom and Hexen: read at each ForEach
  const MapRecords* lineRecords_ = &kDoomRecords;
  Tables tables_;
  std::string note_;
};

// The words of one cell of the grid.
struct PreviewSlot {
  std::string slot;
  std::string name;
  std::string source;
  std::vector<std::string> warnings;
  std::string note;  // under the source, in grey ("level not found")
};

// The grid of a pack's slots as one palette image: the automap's colours come from the
// game's palette, the frame and the words have entries of their own.
class PreviewSheet {
 public:
  PreviewSheet(size_t slotCount, const Palette& game);

  // Draws the slot's cell: its map (none: the cell's map stays empty), then its words;
  // "no lines to draw" joins the notes of a map without lines. Throws what lines throws.
  void Draw(size_t index, const PreviewSlot& slot, const LevelLines* lines);
  // The sheet as a paletted PNG.
  Bytes Png() const;

 private:
  void Fill(int x0, int y0, int x1, int y1, uint8_t entry);
  void Text(int x, int y, std::string text, int scale, int width, uint8_t entry);
  // False when the level has no lines to draw.
  bool DrawMap(const LevelLines& lines, int left, int top);

  int columns_ = 1;
  IndexedPicture picture_;  // entries of palette_, every pixel opaque
  Palette palette_;
};

}  // namespace cairnmill::media

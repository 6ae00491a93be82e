/*
 * Turns levels into line drawings and paints a grid of them, with captions, into one PNG.
 * DrawingOf reads a level's raw lumps and sorts its lines into four colours; DrawPreview takes
 * those drawings inside its slots, so it needs no WAD while painting. Canvas holds the pixels that
 * the maps, frames and captions share, and what is painted later covers what was there. A bad
 * index in a level drops a line or changes its colour instead of stopping the drawing.
 */
#include "wad/media/pack_preview.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "wad/media/image_file.h"
#include "wad/media/wad_lumps.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace cairnmill::media {

namespace {

constexpr int kCellWidth = 400;
constexpr int kMapHeight = 300;
constexpr int kTextHeight = 84;
constexpr int kMargin = 8;
constexpr int kMaxColumns = 4;
constexpr uint16_t kNoSide = 0xFFFF;
constexpr int kSecretFlag = 32;
constexpr int kHiddenFlag = 128;

// Reads little-endian. Nothing is checked here, so the caller must know that at + 1 lies inside
// the bytes.
int Uint16At(const Bytes& bytes, size_t at) {
  return bytes[at] | (bytes[at + 1] << 8);
}
int Int16At(const Bytes& bytes, size_t at) {
  return static_cast<int16_t>(Uint16At(bytes, at));
}

std::optional<Bytes> LevelLumpData(const SourceWad& wad, const SourceLevel& level,
                                   std::string_view name) {
  for (const LevelLump& lump : level.lumps) {
    // The first lump of that name wins; with none, DrawingOf goes on as if the lump were empty.
    if (CanonicalName(NameBytes(lump.entry.lumpName)) == name) return LumpData(wad, lump.entry);
  }
  return std::nullopt;
}

// The sector a side faces, or nothing.
std::optional<int> SectorOf(const Bytes& sides, int side) {
  // A side record is 30 bytes with its sector number in the last two: side 2 spans bytes 60 to 89
  // and its sector is read at 88. A side the lump does not reach counts as no side.
  if (side == kNoSide || size_t(side) * 30 + 30 > sides.size()) return std::nullopt;
  return Uint16At(sides, size_t(side) * 30 + 28);
}

// A missing side or the secret flag gives the wall colour before any height is compared, so a
// secret line looks like a solid wall. The floor is tested before the ceiling: floors 0 and 24
// with ceilings 128 and 160 give the floor colour.
uint8_t ColourOf(const Bytes& sides, const Bytes& sectors, int front, int back, int flags) {
  const std::optional<int> a = SectorOf(sides, front);
  const std::optional<int> b = SectorOf(sides, back);
  if (!a || !b || (flags & kSecretFlag)) return kWallColour;
  const auto height = [&](int sector, size_t field) -> std::optional<int> {
    // A sector number past the lump gives an empty height, not a read beyond the bytes.
    if (size_t(sector) * 26 + 26 > sectors.size()) return std::nullopt;
    return Int16At(sectors, size_t(sector) * 26 + field);
  };
  if (height(*a, 0) != height(*b, 0)) return kFloorStepColour;
  if (height(*a, 2) != height(*b, 2)) return kCeilingStepColour;
  return kOpenLineColour;
}

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), rgba_(size_t(width) * size_t(height) * 4) {
    // The buffer starts as zeros, so setting each fourth byte makes the canvas opaque black. Pixel
    // leaves alpha alone.
    for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
  }

  void Pixel(int x, int y, Rgb colour) {
    // Clipping happens here alone; Fill, Line and Text may pass coordinates off the canvas.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* pixel = &rgba_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
    pixel[0] = colour.r;
    pixel[1] = colour.g;
    pixel[2] = colour.b;
  }

  // x1 and y1 are exclusive, so an empty or reversed range paints nothing.
  void Fill(int x0, int y0, int x1, int y1, Rgb colour) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Pixel(x, y, colour);
  }

  // Bresenham's line in whole numbers, both ends included. From (0,0) to (3,1), dx is 3, dy is -1
  // and the error starts at 2; the pixels are (0,0), (1,0), (2,1) and (3,1).
  void Line(int x0, int y0, int x1, int y1, Rgb colour) {
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    while (true) {
      Pixel(x0, y0, colour);
      if (x0 == x1 && y0 == y1) return;
      // Taken once, before either step, so both tests judge the same error although the first may
      // change it.
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x0 += sx;
      if (twice <= dx) error += dx, y0 += sy;
    }
  }

  // Text in stb_easy_font's quads, `scale` pixels to its unit, cut to `width` pixels.
  void Text(int x, int y, std::string text, int scale, int width, Rgb colour) {
    for (char& c : text) {
      // The font has glyphs for printable ASCII only and finds them by character code. A line
      // break also becomes '?', which keeps the text on one row.
      if (c < 32 || c > 126) c = '?';
    }
    while (!text.empty() && stb_easy_font_width(text.data()) * scale > width) text.pop_back();
    // A quad is four vertices of 16 bytes, which is 16 floats, so this leaves room for 16 quads a
    // character and four more.
    std::vector<float> quads(text.size() * 270 + 64);
    unsigned char ignored[4] = {255, 255, 255, 255};
    const int count = stb_easy_font_print(0, 0, text.data(), ignored, quads.data(),
                                          int(quads.size() * sizeof(float)));
    for (int q = 0; q < count; ++q) {
      const float* v = &quads[size_t(q) * 16];  // four vertices of x, y, z, colour
      // Floats 0 and 1 are the first corner, 8 and 9 the third, which lies diagonally opposite;
      // the two give the whole rectangle.
      const int left = x + int(v[0] * scale);
      const int top = y + int(v[1] * scale);
      const int right = x + int(v[8] * scale);
      const int bottom = y + int(v[9] * scale);
      Fill(left, top, right, bottom, colour);
    }
  }

  // The words of `text` in lines of at most `width` pixels; a word too long is cut.
  static std::vector<std::string> Wrapped(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
      // With no space left, find gives npos and min turns it into the text's end; at then passes
      // the size and the loop stops.
      const size_t end = std::min(text.find(' ', at), text.size());
      const std::string word = text.substr(at, end - at);
      std::string longer = line.empty() ? word : line + " " + word;
      // Measured at scale 1, so the lines fit only text drawn at that scale. A first word wider
      // than the line is still taken whole, and Text cuts it.
      if (!line.empty() && stb_easy_font_width(longer.data()) > width) {
        lines.push_back(line);
        longer = word;
      }
      line = longer;
      at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
  }

  RgbaImage Image() const { return RgbaImage{width_, height_, rgba_, std::nullopt}; }

 private:
  int width_;
  int height_;
  std::vector<uint8_t> rgba_;
};

void DrawMap(Canvas& canvas, const MapDrawing& map, int left, int top, const Palette& palette) {
  // Without lines the bounds below would keep their INT_MAX and INT_MIN starts, and their
  // difference would overflow.
  if (map.lines.empty()) return;
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (const MapLine& line : map.lines) {
    minX = std::min({minX, line.x1, line.x2});
    maxX = std::max({maxX, line.x1, line.x2});
    minY = std::min({minY, line.y1, line.y2});
    maxY = std::max({maxY, line.y1, line.y2});
  }
  const int inner = kCellWidth - 2 * kMargin;
  const int tall = kMapHeight - 2 * kMargin;
  // One scale for both axes keeps the map's proportions. A map 768 wide and 284 high in the 384 x
  // 284 area gets min(0.5, 1) = 0.5, is drawn 142 high and starts 71 pixels further down. The max
  // with 1 avoids dividing by zero when all points share an x or a y.
  const double scale =
      std::min(double(inner) / std::max(1, maxX - minX), double(tall) / std::max(1, maxY - minY));
  const int offsetX = left + kMargin + int((inner - (maxX - minX) * scale) / 2);
  const int offsetY = top + kMargin + int((tall - (maxY - minY) * scale) / 2);
  // The map's y grows northwards, the picture's downwards. Walls last, over the rest.
  for (const uint8_t pass : {kOpenLineColour, kCeilingStepColour, kFloorStepColour, kWallColour}) {
    for (const MapLine& line : map.lines) {
      if (line.colour != pass) continue;
      canvas.Line(offsetX + int((line.x1 - minX) * scale), offsetY + int((maxY - line.y1) * scale),
                  offsetX + int((line.x2 - minX) * scale), offsetY + int((maxY - line.y2) * scale),
                  palette.Colour(line.colour));
    }
  }
}

}  // namespace

MapDrawing DrawingOf(const SourceWad& wad, const SourceLevel& level) {
  MapDrawing drawing;
  if (level.format == LevelFormat::kUdmf) {
    drawing.note = "UDMF level: not drawn";
    return drawing;
  }
  const bool hexen = level.format == LevelFormat::kHexen;
  // Hexen's line record is two bytes longer, which also moves both side numbers on by two.
  // Vertexes and flags sit at the same place in both formats.
  const size_t record = hexen ? 16 : 14;
  const Bytes lines = LevelLumpData(wad, level, "LINEDEFS").value_or(Bytes{});
  const Bytes vertexes = LevelLumpData(wad, level, "VERTEXES").value_or(Bytes{});
  const Bytes sides = LevelLumpData(wad, level, "SIDEDEFS").value_or(Bytes{});
  const Bytes sectors = LevelLumpData(wad, level, "SECTORS").value_or(Bytes{});
  const size_t vertexCount = vertexes.size() / 4;
  // Trailing bytes too few for a whole record are ignored.
  for (size_t at = 0; at + record <= lines.size(); at += record) {
    const int v1 = Uint16At(lines, at);
    const int v2 = Uint16At(lines, at + 2);
    const int flags = Uint16At(lines, at + 4);
    // The vertex check must come before the coordinates are read below, as Int16At has no check of
    // its own.
    if (size_t(v1) >= vertexCount || size_t(v2) >= vertexCount || (flags & kHiddenFlag)) continue;
    const int front = Uint16At(lines, at + (hexen ? 12 : 10));
    const int back = Uint16At(lines, at + (hexen ? 14 : 12));
    drawing.lines.push_back(
        MapLine{Int16At(vertexes, size_t(v1) * 4), Int16At(vertexes, size_t(v1) * 4 + 2),
                Int16At(vertexes, size_t(v2) * 4), Int16At(vertexes, size_t(v2) * 4 + 2),
                ColourOf(sides, sectors, front, back, flags)});
  }
  if (drawing.lines.empty()) drawing.note = "no lines to draw";
  return drawing;
}

Bytes DrawPreview(const std::vector<PreviewSlot>& slots, const Palette& palette) {
  // An empty list still gives one blank cell, so columns is never 0 in the division below.
  const int count = std::max<int>(1, int(slots.size()));
  const int columns = std::min(kMaxColumns, count);
  // Rounds up: 5 slots make 4 columns and (5 + 3) / 4 = 2 rows, a canvas of 1600 x 768.
  const int rows = (count + columns - 1) / columns;
  const int cellHeight = kMapHeight + kTextHeight;
  Canvas canvas(columns * kCellWidth, rows * cellHeight);
  const Rgb white{255, 255, 255};
  const Rgb grey{150, 150, 150};
  const Rgb warning{255, 200, 60};
  for (size_t i = 0; i < slots.size(); ++i) {
    const PreviewSlot& slot = slots[i];
    const int left = int(i % size_t(columns)) * kCellWidth;
    const int top = int(i / size_t(columns)) * cellHeight;
    // Draws only the top and left edges of a cell; its neighbours' edges close the rest.
    canvas.Fill(left, top, left + kCellWidth, top + 1, Rgb{60, 60, 60});
    canvas.Fill(left, top, left + 1, top + cellHeight, Rgb{60, 60, 60});
    DrawMap(canvas, slot.map, left, top, palette);
    const int width = kCellWidth - 2 * kMargin;
    int y = top + kMapHeight;
    canvas.Text(left + kMargin, y, slot.slot + (slot.name.empty() ? "" : "  " + slot.name), 2,
                width, white);
    y += 20;
    canvas.Text(left + kMargin, y, slot.source, 1, width, grey);
    y += 11;
    if (!slot.map.note.empty()) {
      canvas.Text(left + kMargin, y, slot.map.note, 1, width, grey);
      y += 11;
    }
    for (const std::string& text : slot.warnings) {
      for (const std::string& line : Canvas::Wrapped("! " + text, width)) {
        // Lines that would cross the cell's bottom are dropped. After the name, source and note,
        // 42 of the 84 pixels are left, room for four warning lines; without a note there is room
        // for five. The break leaves one warning only, but y stays put, so later ones stop here as
        // well.
        if (y + 10 > top + cellHeight) break;
        canvas.Text(left + kMargin, y, line, 1, width, warning);
        y += 10;
      }
    }
  }
  return EncodePng(canvas.Image());
}

}  // namespace cairnmill::media

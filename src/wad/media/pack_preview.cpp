#include "wad/media/pack_preview.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "platform/wad_files.h"
#include "wad/media/png_writer.h"
#include "wad/textmap_tokens.h"
#include "wad/wad_error.h"
#include "wad/wad_format.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_easy_font.h>
#pragma GCC diagnostic pop

namespace cairnmill::media {

namespace {

// Lumps are read this much at a time: a level's lump is never held whole.
constexpr size_t kBlockBytes = 64 * 1024;
constexpr size_t kTextBlockBytes = 1024 * 1024;
// A UDMF block or assignment longer than this is damage, not one waiting for more text.
constexpr size_t kLongestTextItem = 1024 * 1024;
constexpr const char* kDamagedText = "TEXTMAP damaged: the rest is not drawn";

// A binary line names its vertexes and sides by 16 bits (0xFFFF: no side), and a side its
// sector: no more of those tables can be reached.
constexpr size_t kMostVertexes = 65536;
constexpr size_t kMostSides = 65535;
constexpr size_t kMostSectors = 65536;

int Uint16At(const uint8_t* at) {
  return Little16({at, 2});
}
int Int16At(const uint8_t* at) {
  return static_cast<int16_t>(Uint16At(at));
}
// A line's side, -1 for none.
int SideAt(const uint8_t* at) {
  const int side = Uint16At(at);
  return side == int{kNoSide} ? -1 : side;
}

// Calls take(record) for each whole record of the lump, at most `most` of them, reading a
// block of records at a time. Throws WadError (kDamaged) for a lump outside the file.
template <typename Take>
void ForEachRecord(const SourceWad& wad, const WadDirectoryEntry& entry, size_t size, size_t most,
                   const Take& take) {
  wad.CheckLump(entry);
  const size_t count = std::min(static_cast<size_t>(entry.lumpSize) / size, most);
  const size_t perBlock = std::max<size_t>(1, kBlockBytes / size);
  std::vector<uint8_t> block(std::min(count, perBlock) * size);
  for (size_t done = 0; done < count;) {
    const size_t records = std::min(perBlock, count - done);
    wad.ReadLumpPart(entry, static_cast<int64_t>(done * size), {block.data(), records * size});
    for (size_t i = 0; i < records; ++i) take(block.data() + i * size);
    done += records;
  }
}

// UDMF's keys and block names are told apart without regard to case.
bool SameWord(std::string_view a, std::string_view b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// A number as UDMF writes it, a leading '+' allowed.
template <typename Number>
std::optional<Number> NumberIn(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  Number value{};
  const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
  return value;
}

// A coordinate of a UDMF vertex, to the nearest unit; none for what is not a number or
// lies a billion units or more away.
std::optional<int32_t> Coordinate(std::string_view text) {
  const std::optional<double> value = NumberIn<double>(text);
  if (!value || !(std::fabs(*value) < 1e9)) return std::nullopt;
  return static_cast<int32_t>(std::lround(*value));
}

enum class ItemRead { kRead, kWaiting, kEnd };

// One UDMF block ("vertex { x = 1.0; ... }") or top-level assignment, read from a token
// stream; a value is its first token (a number keeps its sign).
class TextItemReader {
 public:
  struct Field {
    std::string_view key;
    TextmapToken value;
  };

  explicit TextItemReader(std::string_view text) : text_(text), tokens_(text) {}

  // kWaiting: the text ends within the item. Throws TextmapError for damage.
  ItemRead Next(std::string_view& type, std::vector<Field>& fields) {
    fields.clear();
    const TextmapToken name = tokens_.Next();
    if (name.kind == TextmapToken::Kind::kEnd) return ItemRead::kEnd;
    itemStart_ = name.begin;
    type = name.In(text_);
    const TextmapToken opening = tokens_.Next();
    if (opening.kind == TextmapToken::Kind::kEnd) return ItemRead::kWaiting;
    if (opening.In(text_) == "=") return SkipValue() ? ItemRead::kRead : ItemRead::kWaiting;
    if (opening.In(text_) != "{") throw TextmapError("expected '{'");
    for (;;) {
      const TextmapToken key = tokens_.Next();
      if (key.kind == TextmapToken::Kind::kEnd) return ItemRead::kWaiting;
      if (key.In(text_) == "}") return ItemRead::kRead;
      const TextmapToken equals = tokens_.Next();
      if (equals.kind == TextmapToken::Kind::kEnd) return ItemRead::kWaiting;
      if (equals.In(text_) != "=") throw TextmapError("expected '='");
      const TextmapToken value = tokens_.Next();
      if (value.kind == TextmapToken::Kind::kEnd) return ItemRead::kWaiting;
      fields.push_back({key.In(text_), value});
      if (value.In(text_) != ";" && !SkipValue()) return ItemRead::kWaiting;
    }
  }
  size_t Position() const { return tokens_.Position(); }
  // Where the item read last begins, past the blanks and comments before it.
  size_t ItemStart() const { return itemStart_; }
  std::string_view Text(const TextmapToken& token) const { return token.In(text_); }

 private:
  // Up to and with the ';'; false when the text ends first.
  bool SkipValue() {
    for (;;) {
      const TextmapToken token = tokens_.Next();
      if (token.kind == TextmapToken::Kind::kEnd) return false;
      if (token.kind == TextmapToken::Kind::kPunctuation && token.In(text_) == ";") return true;
    }
  }

  std::string_view text_;
  TextmapTokenizer tokens_;
  size_t itemStart_ = 0;
};

// The sheet's own palette: the background, the frame and the words, then the automap's
// colours in the order they are drawn over each other (a wall over everything).
enum Entry : uint8_t {
  kBackground,
  kFrame,
  kWhite,
  kGrey,
  kWarning,
  kOpenLine,
  kCeilingStep,
  kFloorStep,
  kWall,
};

uint8_t EntryOf(uint8_t automapColour) {
  switch (automapColour) {
    case kOpenLineColour:
      return kOpenLine;
    case kCeilingStepColour:
      return kCeilingStep;
    case kFloorStepColour:
      return kFloorStep;
    default:
      return kWall;
  }
}

Palette SheetPalette(const Palette& game) {
  std::array<uint8_t, Palette::kBytes> rgb{};
  const auto put = [&rgb](uint8_t entry, Rgb colour) {
    rgb[entry * 3u] = colour.r;
    rgb[entry * 3u + 1] = colour.g;
    rgb[entry * 3u + 2] = colour.b;
  };
  put(kFrame, Rgb{60, 60, 60});
  put(kWhite, Rgb{255, 255, 255});
  put(kGrey, Rgb{150, 150, 150});
  put(kWarning, Rgb{255, 200, 60});
  put(kOpenLine, game.Colour(kOpenLineColour));
  put(kCeilingStep, game.Colour(kCeilingStepColour));
  put(kFloorStep, game.Colour(kFloorStepColour));
  put(kWall, game.Colour(kWallColour));
  return *Palette::FromPlaypal(rgb);
}

constexpr int kCellWidth = 400;
constexpr int kMapHeight = 300;
constexpr int kTextHeight = 84;
constexpr int kCellHeight = kMapHeight + kTextHeight;
constexpr int kMargin = 8;
constexpr int kMaxColumns = 4;

// The words of `text` in lines of at most `width` pixels; a word too long is cut.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    std::string longer = line.empty() ? word : line + " " + word;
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

// Keeps what a vertex, line, side or sector block says of the map; other blocks and the
// fields not drawn are passed over.
void TakeTextItem(const TextItemReader& items, std::string_view type,
                  const std::vector<TextItemReader::Field>& fields, LevelLines::Tables& tables) {
  const auto integer = [&items](const TextmapToken& value, int32_t& into) {
    if (const std::optional<int32_t> number = NumberIn<int32_t>(items.Text(value))) into = *number;
  };
  const auto yes = [&items](const TextmapToken& value) {
    return SameWord(items.Text(value), "true");
  };
  if (SameWord(type, "vertex")) {
    LevelLines::Point point;
    for (const auto& [key, value] : fields) {
      if (SameWord(key, "x")) point.x = Coordinate(items.Text(value)).value_or(0);
      if (SameWord(key, "y")) point.y = Coordinate(items.Text(value)).value_or(0);
    }
    tables.vertexes.push_back(point);
  } else if (SameWord(type, "linedef")) {
    LevelLines::TextLine line;
    bool hidden = false;
    for (const auto& [key, value] : fields) {
      if (SameWord(key, "v1")) integer(value, line.v1);
      if (SameWord(key, "v2")) integer(value, line.v2);
      if (SameWord(key, "sidefront")) integer(value, line.front);
      if (SameWord(key, "sideback")) integer(value, line.back);
      if (SameWord(key, "secret")) line.secret = yes(value);
      if (SameWord(key, "dontdraw")) hidden = yes(value);
    }
    if (!hidden) tables.textLines.push_back(line);
  } else if (SameWord(type, "sidedef")) {
    int32_t sector = -1;
    for (const auto& [key, value] : fields) {
      if (SameWord(key, "sector")) integer(value, sector);
    }
    tables.sideSectors.push_back(sector);
  } else if (SameWord(type, "sector")) {
    LevelLines::Heights heights;
    for (const auto& [key, value] : fields) {
      if (SameWord(key, "heightfloor")) integer(value, heights.floor);
      if (SameWord(key, "heightceiling")) integer(value, heights.ceiling);
    }
    tables.sectors.push_back(heights);
  }
}

}  // namespace

LevelLines::LevelLines(const SourceWad& wad, const SourceLevel& level) : wad_(wad) {
  if (level.format == LevelFormat::kUdmf) {
    if (const WadDirectoryEntry* textmap = level.Lump("TEXTMAP")) ReadText(*textmap);
  } else {
    ReadBinaryTables(level);
  }
}

void LevelLines::ReadBinaryTables(const SourceLevel& level) {
  lineRecords_ = &RecordsOf(level.format);
  if (const WadDirectoryEntry* lines = level.Lump("LINEDEFS")) linedefs_ = *lines;
  if (const WadDirectoryEntry* vertexes = level.Lump("VERTEXES")) {
    ForEachRecord(wad_, *vertexes, kVertexSize, kMostVertexes, [this](const uint8_t* at) {
      tables_.vertexes.push_back({Int16At(at), Int16At(at + 2)});
    });
  }
  if (const WadDirectoryEntry* sides = level.Lump("SIDEDEFS")) {
    ForEachRecord(wad_, *sides, kSidedefSize, kMostSides, [this](const uint8_t* at) {
      tables_.sideSectors.push_back(Uint16At(at + kSidedefSector));
    });
  }
  if (const WadDirectoryEntry* sectors = level.Lump("SECTORS")) {
    ForEachRecord(wad_, *sectors, kSectorSize, kMostSectors, [this](const uint8_t* at) {
      tables_.sectors.push_back({Int16At(at + kSectorHeights[0]), Int16At(at + kSectorHeights[1])});
    });
  }
}

// Reads the text a block at a time, taking the items each block completes; an item cut by
// the block's end waits for the next. Damage ends the reading: what came before is drawn.
void LevelLines::ReadText(const WadDirectoryEntry& textmap) {
  wad_.CheckLump(textmap);
  const size_t size = static_cast<size_t>(textmap.lumpSize);
  std::string pending;
  std::vector<TextItemReader::Field> fields;
  for (size_t offset = 0; offset < size;) {
    const size_t block = std::min(kTextBlockBytes, size - offset);
    const size_t kept = pending.size();
    pending.resize(kept + block);
    wad_.ReadLumpPart(textmap, static_cast<int64_t>(offset),
                      {reinterpret_cast<uint8_t*>(pending.data()) + kept, block});
    offset += block;
    const bool last = offset == size;
    TextItemReader items(pending);
    size_t taken = 0;
    try {
      std::string_view type;
      ItemRead read;
      while ((read = items.Next(type, fields)) == ItemRead::kRead) {
        TakeTextItem(items, type, fields, tables_);
        taken = items.Position();
      }
      if (read == ItemRead::kEnd) taken = pending.size();  // blanks and comments only
      if (last && read == ItemRead::kWaiting) throw TextmapError("the text ends within a block");
    } catch (const TextmapError&) {
      // A string or comment cut by the block's end is damage only where the text ends.
      if (last) {
        note_ = kDamagedText;
        return;
      }
    }
    // What waits is the item the block cut, not the blanks and comments before it.
    taken = std::max(taken, items.ItemStart());
    if (pending.size() - taken > kLongestTextItem) {
      note_ = kDamagedText;
      return;
    }
    pending.erase(0, taken);
  }
}

// A line between two vertexes the level has, in the automap's colour for what its sides
// face: one side, or a secret, is a wall; else a step in the floor, then the ceiling.
std::optional<MapLine> LevelLines::Resolved(int v1, int v2, int front, int back,
                                            bool secret) const {
  const auto known = [](int index, size_t count) { return index >= 0 && size_t(index) < count; };
  if (!known(v1, tables_.vertexes.size()) || !known(v2, tables_.vertexes.size()))
    return std::nullopt;
  MapLine line{tables_.vertexes[size_t(v1)].x, tables_.vertexes[size_t(v1)].y,
               tables_.vertexes[size_t(v2)].x, tables_.vertexes[size_t(v2)].y, kWallColour};
  if (secret || !known(front, tables_.sideSectors.size()) ||
      !known(back, tables_.sideSectors.size()))
    return line;
  const auto heights = [this, &known](int side) -> std::optional<Heights> {
    const int sector = tables_.sideSectors[size_t(side)];
    if (!known(sector, tables_.sectors.size())) return std::nullopt;
    return tables_.sectors[size_t(sector)];
  };
  const std::optional<Heights> a = heights(front), b = heights(back);
  const auto floor = [](const std::optional<Heights>& h) {
    return h ? std::optional<int32_t>(h->floor) : std::nullopt;
  };
  const auto ceiling = [](const std::optional<Heights>& h) {
    return h ? std::optional<int32_t>(h->ceiling) : std::nullopt;
  };
  if (floor(a) != floor(b)) {
    line.colour = kFloorStepColour;
  } else if (ceiling(a) != ceiling(b)) {
    line.colour = kCeilingStepColour;
  } else {
    line.colour = kOpenLineColour;
  }
  return line;
}

void LevelLines::ForEach(const std::function<void(const MapLine&)>& visit) const {
  if (!linedefs_) {
    for (const TextLine& l : tables_.textLines) {
      if (const std::optional<MapLine> line = Resolved(l.v1, l.v2, l.front, l.back, l.secret))
        visit(*line);
    }
    return;
  }
  const MapRecords& records = *lineRecords_;
  ForEachRecord(wad_, *linedefs_, records.lineSize, SIZE_MAX, [&](const uint8_t* at) {
    const unsigned flags = Uint16At(at + records.lineFlags);
    if (flags & kLineNotOnMap) return;
    const int front = SideAt(at + records.lineSides), back = SideAt(at + records.lineSides + 2);
    if (const std::optional<MapLine> line =
            Resolved(Uint16At(at + kLineVertexes[0]), Uint16At(at + kLineVertexes[1]), front, back,
                     (flags & kLineSecret) != 0))
      visit(*line);
  });
}

PreviewSheet::PreviewSheet(size_t slotCount, const Palette& game) : palette_(SheetPalette(game)) {
  const int count = static_cast<int>(std::clamp<size_t>(slotCount, 1, INT_MAX / kCellHeight));
  columns_ = std::min(kMaxColumns, count);
  picture_ = IndexedPicture(columns_ * kCellWidth, (count + columns_ - 1) / columns_ * kCellHeight);
  std::fill(picture_.opaque.begin(), picture_.opaque.end(), 1);
}

void PreviewSheet::Fill(int x0, int y0, int x1, int y1, uint8_t entry) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, picture_.width), y1 = std::min(y1, picture_.height);
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y)
    std::fill_n(picture_.indexes.begin() + ptrdiff_t(picture_.At(x0, y)), x1 - x0, entry);
}

// Text in stb_easy_font's quads, `scale` pixels to its unit, cut to `width` pixels.
void PreviewSheet::Text(int x, int y, std::string text, int scale, int width, uint8_t entry) {
  for (char& c : text) {
    if (c < 32 || c > 126) c = '?';
  }
  while (!text.empty() && stb_easy_font_width(text.data()) * scale > width) text.pop_back();
  std::vector<float> quads(text.size() * 270 + 64);
  unsigned char ignored[4] = {255, 255, 255, 255};
  const int count = stb_easy_font_print(0, 0, text.data(), ignored, quads.data(),
                                        int(quads.size() * sizeof(float)));
  for (int q = 0; q < count; ++q) {
    const float* v = &quads[size_t(q) * 16];  // four vertices of x, y, z, colour
    Fill(x + int(v[0] * scale), y + int(v[1] * scale), x + int(v[8] * scale), y + int(v[9] * scale),
         entry);
  }
}

// The map fitted into its part of the cell, its y turned to grow downwards. Where lines
// cross, the one drawn over the others is the wall, then the floor step, then the ceiling
// step: one pass over the lines, each pixel keeping the highest entry drawn on it.
bool PreviewSheet::DrawMap(const LevelLines& lines, int left, int top) {
  int minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  lines.ForEach([&](const MapLine& line) {
    minX = std::min({minX, line.x1, line.x2});
    maxX = std::max({maxX, line.x1, line.x2});
    minY = std::min({minY, line.y1, line.y2});
    maxY = std::max({maxY, line.y1, line.y2});
  });
  if (minX > maxX) return false;
  const int inner = kCellWidth - 2 * kMargin;
  const int tall = kMapHeight - 2 * kMargin;
  const double spanX = std::max(1.0, double(maxX) - minX),
               spanY = std::max(1.0, double(maxY) - minY);
  const double scale = std::min(inner / spanX, tall / spanY);
  const int offsetX = left + kMargin + int((inner - (double(maxX) - minX) * scale) / 2);
  const int offsetY = top + kMargin + int((tall - (double(maxY) - minY) * scale) / 2);
  lines.ForEach([&](const MapLine& line) {
    int x0 = offsetX + int((double(line.x1) - minX) * scale);
    int y0 = offsetY + int((maxY - double(line.y1)) * scale);
    const int x1 = offsetX + int((double(line.x2) - minX) * scale);
    const int y1 = offsetY + int((maxY - double(line.y2)) * scale);
    const uint8_t entry = EntryOf(line.colour);
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
      if (x0 >= 0 && y0 >= 0 && x0 < picture_.width && y0 < picture_.height) {
        uint8_t& pixel = picture_.indexes[picture_.At(x0, y0)];
        pixel = std::max(pixel, entry);
      }
      if (x0 == x1 && y0 == y1) break;
      const int twice = 2 * error;
      if (twice >= dy) error += dy, x0 += sx;
      if (twice <= dx) error += dx, y0 += sy;
    }
  });
  return true;
}

void PreviewSheet::Draw(size_t index, const PreviewSlot& slot, const LevelLines* lines) {
  const int left = int(index % size_t(columns_)) * kCellWidth;
  const int top = int(index / size_t(columns_)) * kCellHeight;
  if (top >= picture_.height) return;
  Fill(left, top, left + kCellWidth, top + 1, kFrame);
  Fill(left, top, left + 1, top + kCellHeight, kFrame);
  std::vector<std::string> notes;
  if (!slot.note.empty()) notes.push_back(slot.note);
  if (lines) {
    const bool drawn = DrawMap(*lines, left, top);
    if (!lines->Note().empty()) notes.push_back(lines->Note());
    if (!drawn) notes.push_back("no lines to draw");
  }
  const int width = kCellWidth - 2 * kMargin;
  int y = top + kMapHeight;
  Text(left + kMargin, y, slot.slot + (slot.name.empty() ? "" : "  " + slot.name), 2, width,
       kWhite);
  y += 20;
  Text(left + kMargin, y, slot.source, 1, width, kGrey);
  y += 11;
  for (const std::string& note : notes) {
    Text(left + kMargin, y, note, 1, width, kGrey);
    y += 11;
  }
  for (const std::string& text : slot.warnings) {
    for (const std::string& line : Wrapped("! " + text, width)) {
      if (y + 10 > top + kCellHeight) break;
      Text(left + kMargin, y, line, 1, width, kWarning);
      y += 10;
    }
  }
}

Bytes PreviewSheet::Png() const {
  return EncodePalettedPng(picture_, palette_, PngPacking::kFast);
}

}  // namespace cairnmill::media

// The pack's picture: a small level's lines in the automap's colours, from a binary level
// and from the same level written as UDMF text, read back from the PNG with stb_image;
// its text drawn under the map.
#include "wad/media/pack_preview.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <filesystem>
#include <memory>
#include <set>
#include <tuple>

#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill::media {
namespace {

using namespace testing;

// Two sectors side by side: the outer walls one-sided, the line between them two-sided
// with a step in the floor; a line flagged secret is drawn as a wall, one hidden from the
// automap is not drawn.
const std::vector<std::pair<int, int>> kVertexes{{0, 0},     {256, 0},   {512, 0},
                                                 {512, 256}, {256, 256}, {0, 256}};
struct RoomLine {
  int from, to, flags, front, back;  // back -1: one-sided
};
const std::vector<RoomLine> kRoomLines{
    {0, 1, 1, 0, -1},     {1, 2, 1, 1, -1}, {2, 3, 1, 1, -1}, {3, 4, 1, 1, -1},
    {4, 5, 1, 0, -1},     {5, 0, 1, 0, -1}, {1, 4, 4, 0, 2},  // the step
    {0, 4, 128, 0, 2},                                        // hidden
    {5, 1, 32 | 4, 0, 2},                                     // secret
};
const std::vector<int> kSideSectors{0, 1, 1};
const std::vector<std::pair<int, int>> kSectorHeights{{0, 128}, {24, 128}};

// Doom's lines hold a special and a tag between their flags and sides; Hexen's a one-byte
// special and five arguments, and its level a BEHAVIOR lump.
std::vector<TestLump> BinaryRoom(LevelFormat format = LevelFormat::kDoom) {
  const bool hexen = format == LevelFormat::kHexen;
  std::string vertexes, lines, sides, sectors;
  for (const auto& [x, y] : kVertexes) vertexes += Int16Bytes(x) + Int16Bytes(y);
  for (const RoomLine& l : kRoomLines) {
    lines += Int16Bytes(l.from) + Int16Bytes(l.to) + Int16Bytes(l.flags) +
             (hexen ? std::string("\x50\x01\x02\x03\x04\x05", 6) : Int16Bytes(9) + Int16Bytes(3)) +
             Int16Bytes(l.front) + Int16Bytes(l.back < 0 ? 0xFFFF : l.back);
  }
  for (const int sector : kSideSectors)
    sides += Int16Bytes(0) + Int16Bytes(0) + NameField("-") + NameField("-") + NameField("-") +
             Int16Bytes(sector);
  for (const auto& [floor, ceiling] : kSectorHeights)
    sectors += Int16Bytes(floor) + Int16Bytes(ceiling) + NameField("F") + NameField("C") +
               Int16Bytes(160) + Int16Bytes(0) + Int16Bytes(0);
  std::vector<TestLump> lumps = {{"MAP01", ""},       {"THINGS", ""},         {"LINEDEFS", lines},
                                 {"SIDEDEFS", sides}, {"VERTEXES", vertexes}, {"SECTORS", sectors}};
  if (hexen) lumps.push_back({"BEHAVIOR", std::string("ACS\0\x08\0\0\0", 8)});
  return lumps;
}

// The same room as UDMF text, its blocks in an order of their own, with comments, signed
// numbers and fields the picture does not read; `padding` goes before the first block.
std::string RoomText(const std::string& padding = "") {
  std::string text = padding + "namespace = \"zdoom\";\n// the room\n";
  for (const RoomLine& l : kRoomLines) {
    text += "linedef { v1 = " + std::to_string(l.from) + "; v2 = " + std::to_string(l.to) +
            "; sidefront = " + std::to_string(l.front) + ";";
    if (l.back >= 0) text += " sideback = " + std::to_string(l.back) + "; twosided = true;";
    if (l.flags & 32) text += " Secret = true;";
    if (l.flags & 128) text += " dontdraw = true;";
    text += " comment = \"a } in a string\"; }\n";
  }
  for (const auto& [x, y] : kVertexes)
    text += "vertex /* a corner */ { x = " + std::string(x > 0 ? "+" : "") + std::to_string(x) +
            ".0; y = " + std::to_string(y) + ".000; }\n";
  for (const int sector : kSideSectors)
    text += "sidedef { sector = " + std::to_string(sector) + "; texturemiddle = \"-\"; }\n";
  for (const auto& [floor, ceiling] : kSectorHeights)
    text += "sector { heightfloor = " + std::to_string(floor) +
            "; heightceiling = " + std::to_string(ceiling) + "; texturefloor = \"F\"; }\n";
  return text;
}

std::vector<TestLump> TextRoom(const std::string& text) {
  return {{"MAP01", ""}, {"TEXTMAP", text}, {"ENDMAP", ""}};
}

using Drawn = std::tuple<int, int, int, int, int>;

struct ReadLines {
  std::vector<Drawn> lines;
  std::string note;
};

ReadLines LinesOf(const std::vector<TestLump>& lumps) {
  const TempFolder dir;
  WriteFile(dir / "room.wad", WadBytes(lumps));
  ScanProgress quiet;
  const SourceLevels source(dir / "room.wad", quiet);
  const SourceLevel* level = source.Last(*MapName::Parse("MAP01"));
  if (level == nullptr) return {{}, "no level"};
  const LevelLines lines(source.Source(), *level);
  ReadLines read{{}, lines.Note()};
  // Asked twice, the lines come twice the same.
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<Drawn> seen;
    lines.ForEach(
        [&seen](const MapLine& l) { seen.emplace_back(l.x1, l.y1, l.x2, l.y2, l.colour); });
    if (pass == 1) {
      EXPECT_EQ(seen, read.lines);
    }
    read.lines = std::move(seen);
  }
  return read;
}

const std::vector<Drawn> kRoomDrawn{
    {0, 0, 256, 0, kWallColour},          {256, 0, 512, 0, kWallColour},
    {512, 0, 512, 256, kWallColour},      {512, 256, 256, 256, kWallColour},
    {256, 256, 0, 256, kWallColour},      {0, 256, 0, 0, kWallColour},
    {256, 0, 256, 256, kFloorStepColour}, {0, 256, 256, 0, kWallColour},
};

TEST(LevelLines, BinaryAndTextLevelsGiveTheSameLines) {
  struct {
    const char* what;
    std::vector<TestLump> lumps;
  } const cases[] = {
      {"Doom format", BinaryRoom()},
      {"Hexen format", BinaryRoom(LevelFormat::kHexen)},
      {"UDMF", TextRoom(RoomText())},
      // The text is read a mebibyte at a time: a comment cut by the first block's end,
      // and the first assignment by the second's, wait for the next, the blanks before
      // them not kept.
      {"UDMF past several blocks",
       TextRoom(RoomText(std::string(1024 * 1024 - 7, ' ') + "/* cut */" +
                         std::string(1024 * 1024 - 12, '\n')))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadLines read = LinesOf(c.lumps);
    EXPECT_EQ(read.lines, kRoomDrawn);
    EXPECT_EQ(read.note, "");
  }
}

// A source rewritten shorter since it was opened: its lines fail as damage to it, named.
TEST(LevelLines, ASourceCutShortSinceItWasOpenedIsDamage) {
  for (const std::vector<TestLump>& lumps : {BinaryRoom(), TextRoom(RoomText())}) {
    const TempFolder dir;
    const std::string path = dir / "room.wad";
    WriteFile(path, WadBytes(lumps));
    ScanProgress quiet;
    const SourceLevels source(path, quiet);
    std::filesystem::resize_file(path, 12);
    try {
      LevelLines(source.Source(), *source.Last(*MapName::Parse("MAP01")))
          .ForEach([](const MapLine&) {});
      ADD_FAILURE() << "lines read from a file cut short";
    } catch (const WadError& error) {
      EXPECT_EQ(error.Kind(), WadErrorKind::kDamaged);
      EXPECT_EQ(error.File(), path);
    }
  }
}

TEST(LevelLines, DamageAndMissingPartsAreNamedOrLeftOut) {
  const std::string text = RoomText();
  const size_t cut = text.find("sector {");
  struct {
    const char* what;
    std::vector<TestLump> lumps;
    size_t lines;
    std::string note;
  } const cases[] = {
      // Cut in its last block: what came before is drawn, the sectors' heights unknown.
      {"a text that ends within a block", TextRoom(text.substr(0, cut + 12)), 8,
       "TEXTMAP damaged: the rest is not drawn"},
      {"a text with a stray word", TextRoom("vertex { x = 0; y = 0; } oops = ; stray"), 0,
       "TEXTMAP damaged: the rest is not drawn"},
      {"a line to a vertex the level lacks", TextRoom("linedef { v1 = 0; v2 = 9; }"), 0, ""},
      {"no lines at all", TextRoom("// nothing\n"), 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ReadLines read = LinesOf(c.lumps);
    EXPECT_EQ(read.lines.size(), c.lines);
    EXPECT_EQ(read.note, c.note);
  }
}

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
  Rgb At(int x, int y) const {
    const stbi_uc* p = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return Rgb{p[0], p[1], p[2]};
  }
};

Picture Decoded(const Bytes& png) {
  Picture picture;
  int channels = 0;
  picture.pixels.reset(stbi_load_from_memory(png.data(), int(png.size()), &picture.width,
                                             &picture.height, &channels, 3));
  return picture;
}

// The kinds of the PNG's chunks in order, each chunk checked against its CRC.
std::vector<std::string> ChunkTypes(const Bytes& png) {
  std::vector<std::string> types;
  const auto big32 = [&png](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 |
           png[at + 3];
  };
  for (size_t at = 8; at + 12 <= png.size();) {
    const size_t length = big32(at);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = at + 4; i < at + 8 + length; ++i) {
      crc ^= png[i];
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    EXPECT_EQ(crc ^ 0xFFFFFFFFu, big32(at + 8 + length)) << "chunk at " << at;
    const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
    if (types.empty() || type != types.back()) types.push_back(type);  // IDAT may come in parts
    at += 12 + length;
  }
  return types;
}

TEST(PreviewSheet, LinesInTheAutomapsColoursAndTheTextUnderThem) {
  const TempFolder dir;
  WriteFile(dir / "room.wad", WadBytes(TextRoom(RoomText())));
  ScanProgress quiet;
  const SourceLevels source(dir / "room.wad", quiet);
  const LevelLines lines(source.Source(), *source.Last(*MapName::Parse("MAP01")));

  const Palette palette = Palette::Freedoom();
  PreviewSheet sheet(2, palette);
  sheet.Draw(0, {"MAP01", "Step Room", "room.wad", {"a warning"}, ""}, &lines);
  sheet.Draw(1, {"MAP02", "", "gone.wad", {}, "level not found"}, nullptr);
  const Bytes png = sheet.Png();
  // A paletted PNG (colour type 3) of a palette of its own, its chunks sound.
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png[25], 3);
  EXPECT_EQ(ChunkTypes(png), (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"}));

  const Picture picture = Decoded(png);
  ASSERT_TRUE(picture.pixels);
  EXPECT_EQ(picture.width, 800);
  EXPECT_EQ(picture.height, 384);
  const auto key = [](Rgb c) { return uint32_t(c.r << 16 | c.g << 8 | c.b); };
  // The map area of the first cell: walls, the step line drawn over its whole height (the
  // secret line crosses it: where they meet, the wall is on top), and no open line.
  std::set<uint32_t> seen;
  int stepPixels = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 1; x < 400; ++x) {
      const Rgb c = picture.At(x, y);
      seen.insert(key(c));
      if (c == palette.Colour(kFloorStepColour)) ++stepPixels;
    }
  }
  EXPECT_TRUE(seen.contains(key(palette.Colour(kWallColour))));
  EXPECT_FALSE(seen.contains(key(palette.Colour(kOpenLineColour))));
  EXPECT_GT(stepPixels, 100);
  // The second cell has no map.
  for (int y = 8; y < 292; ++y)
    for (int x = 408; x < 792; ++x) ASSERT_EQ(picture.At(x, y), (Rgb{0, 0, 0})) << x << "," << y;
  // White text (the slot and name), grey (the source, the note) and the warning's colour.
  int white = 0, warm = 0, grey = 0, greyInSecond = 0;
  for (int y = 300; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb c = picture.At(x, y);
      white += c == Rgb{255, 255, 255};
      warm += c == Rgb{255, 200, 60};
      grey += c == Rgb{150, 150, 150};
      greyInSecond += x >= 400 && c == Rgb{150, 150, 150};
    }
  }
  EXPECT_GT(white, 50);
  EXPECT_GT(warm, 10);
  EXPECT_GT(greyInSecond, 20);
  EXPECT_GT(grey, greyInSecond);
}

}  // namespace
}  // namespace cairnmill::media

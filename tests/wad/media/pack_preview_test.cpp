// The pack's picture: a small level's lines in the automap's colours, read back from the
// PNG with stb_image; its text drawn under the map.
#include "wad/media/pack_preview.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <memory>
#include <set>

#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill::media {
namespace {

using namespace testing;

// Two sectors side by side: the outer walls one-sided, the line between them two-sided
// with a step in the floor; a third line, flagged secret, is drawn as a wall.
std::vector<TestLump> StepRoom() {
  std::string vertexes;
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {0, 0}, {256, 0}, {512, 0}, {512, 256}, {256, 256}, {0, 256}})
    vertexes += Int16Bytes(x) + Int16Bytes(y);
  const auto line = [](int from, int to, int flags, int front, int back) {
    return Int16Bytes(from) + Int16Bytes(to) + Int16Bytes(flags) + Int16Bytes(0) + Int16Bytes(0) +
           Int16Bytes(front) + Int16Bytes(back);
  };
  const auto side = [](int sector) {
    return Int16Bytes(0) + Int16Bytes(0) + NameField("-") + NameField("-") + NameField("-") +
           Int16Bytes(sector);
  };
  std::string lines;
  for (const auto& [from, to] :
       std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}})
    lines += line(from, to, 1, 0, 0xFFFF);
  lines += line(1, 4, 4, 1, 2);
  lines += line(0, 4, 128, 1, 2);  // hidden from the automap: not drawn
  const std::string sides = side(0) + side(0) + side(1);
  const std::string sectors = Int16Bytes(0) + Int16Bytes(128) + NameField("F") + NameField("C") +
                              Int16Bytes(160) + Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(24) +
                              Int16Bytes(128) + NameField("F") + NameField("C") + Int16Bytes(160) +
                              Int16Bytes(0) + Int16Bytes(0);
  return {{"MAP01", ""},       {"THINGS", ""},         {"LINEDEFS", lines},
          {"SIDEDEFS", sides}, {"VERTEXES", vertexes}, {"SECTORS", sectors}};
}

TEST(PackPreview, LinesInTheAutomapsColoursAndTheTextUnderThem) {
  const TempFolder dir;
  WriteFile(dir / "room.wad", WadBytes(StepRoom()));
  ScanProgress quiet;
  const SourceLevels source(dir / "room.wad", quiet);
  const SourceLevel* level = source.Last(*MapName::Parse("MAP01"));
  ASSERT_NE(level, nullptr);
  const MapDrawing drawing = DrawingOf(source.Source(), *level);
  ASSERT_EQ(drawing.lines.size(), 7u);
  EXPECT_EQ(drawing.lines[6].colour, kFloorStepColour);
  EXPECT_EQ(drawing.lines[0].colour, kWallColour);

  const Palette palette = Palette::Freedoom();
  const Bytes png =
      DrawPreview({{"MAP01", "Step Room", "room.wad", {"a warning"}, drawing}}, palette);
  int width = 0, height = 0, channels = 0;
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 3),
      stbi_image_free);
  ASSERT_TRUE(pixels);
  const auto colour = [&](int x, int y) {
    const stbi_uc* p = pixels.get() + (size_t(y) * size_t(width) + size_t(x)) * 3;
    return Rgb{p[0], p[1], p[2]};
  };
  // The middle column of the map area holds the step line, drawn over its whole height.
  std::set<uint32_t> seen;
  int stepPixels = 0;
  for (int y = 0; y < 300; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      seen.insert(uint32_t(c.r << 16 | c.g << 8 | c.b));
      if (c == palette.Colour(kFloorStepColour)) ++stepPixels;
    }
  }
  const Rgb wall = palette.Colour(kWallColour);
  EXPECT_TRUE(seen.contains(uint32_t(wall.r << 16 | wall.g << 8 | wall.b)));
  EXPECT_GT(stepPixels, 100);
  // White text (the slot and name) and the warning's colour below the map.
  int white = 0, warm = 0;
  for (int y = 300; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      white += colour(x, y) == Rgb{255, 255, 255};
      warm += colour(x, y) == Rgb{255, 200, 60};
    }
  }
  EXPECT_GT(white, 50);
  EXPECT_GT(warm, 10);
}

}  // namespace
}  // namespace cairnmill::media

// Paletted PNGs as the extract writes them, read back by stb_image and by a reader of the
// PNG chunks written here: the colours and transparency of every pixel, the palette cut
// after the last entry used, tRNS and grAb where they belong.
#include "wad/media/png_writer.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <map>
#include <memory>
#include <string>

#include "support/table_cases.h"

namespace cairnmill::media {
namespace {

using testing::ForEachCase;

// Encodes small pictures with EncodePalettedPng and reads each result twice. Chunks splits the
// file, using Big32 for PNG's big-endian numbers, to show how the palette, transparency and
// offsets are stored; stb_image decodes the same bytes to show what a viewer would see. Picture
// makes the inputs from plain numbers in which a negative one is a hole.
uint32_t Big32(const Bytes& bytes, size_t at) {
  return uint32_t(bytes.at(at)) << 24 | uint32_t(bytes.at(at + 1)) << 16 |
         uint32_t(bytes.at(at + 2)) << 8 | bytes.at(at + 3);
}

// Each chunk's type and data, in order.
std::vector<std::pair<std::string, Bytes>> Chunks(const Bytes& png) {
  std::vector<std::pair<std::string, Bytes>> chunks;
  // Skips the 8-byte signature. A chunk takes at least 12 bytes for length, type and CRC, so with
  // fewer left the walk is over. IHDR, with 13 bytes of data, leads from 8 to 33.
  for (size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Big32(png, at);
    chunks.emplace_back(std::string(png.begin() + long(at) + 4, png.begin() + long(at) + 8),
                        Bytes(png.begin() + long(at) + 8, png.begin() + long(at + 8 + length)));
    at += 12 + length;
  }
  return chunks;
}

IndexedPicture Picture(int width, int height, const std::vector<int>& pixels) {
  IndexedPicture picture(width, height);
  for (size_t i = 0; i < pixels.size(); ++i) {
    picture.opaque[i] = pixels[i] >= 0;
    // A hole is stored as index 0, a usable colour, so the opaque flags alone tell the two apart.
    picture.indexes[i] = uint8_t(pixels[i] >= 0 ? pixels[i] : 0);
  }
  return picture;
}

TEST(PngWriter, PixelsPaletteAndChunksAreWhatThePictureHolds) {
  std::vector<int> everyIndex(256);
  for (int i = 0; i < 256; ++i) everyIndex[size_t(i)] = i;
  std::vector<int> everyIndexAndAHole = everyIndex;
  // 257 pixels: with all 256 indexes used, none is left to stand for the hole.
  everyIndexAndAHole.push_back(-1);
  IndexedPicture offset = Picture(2, 1, {7, 7});
  offset.leftOffset = -5;
  offset.topOffset = 300;
  struct Case {
    const char* what;
    IndexedPicture picture;
    int colourType;
    // 0 stands for a file without a PLTE chunk.
    size_t paletteEntries;
    Bytes transparency;  // tRNS, empty for none
    bool grab;
  };
  // The pixels 0, hole, 1 leave 2 as the first free index, so the palette has 3 entries and tRNS
  // is 255, 255, 0. With hole, 0 the free index is 1, past the last one used, and the palette
  // grows to 2. With holes alone it is index 0.
  const Case cases[] = {
      {"opaque: the palette up to the last index used",
       Picture(2, 2, {3, 10, 10, 3}),
       3,
       11,
       {},
       false},
      {"holes take the first index no pixel uses",
       Picture(3, 1, {0, -1, 1}),
       3,
       3,
       {255, 255, 0},
       false},
      {"a hole beyond the last index used", Picture(2, 1, {-1, 0}), 3, 2, {255, 0}, false},
      {"nothing but holes", Picture(2, 2, {-1, -1, -1, -1}), 3, 1, {0}, false},
      {"offsets go as grAb", offset, 3, 8, {}, true},
      {"every index used", Picture(16, 16, everyIndex), 3, 256, {}, false},
      {"every index and a hole: RGBA", Picture(257, 1, everyIndexAndAHole), 6, 0, {}, false},
  };
  const Palette palette = Palette::Freedoom();
  ForEachCase(cases, [&](const Case& c) {
    const Bytes png = EncodePalettedPng(c.picture, palette);
    const auto chunks = Chunks(png);
    ASSERT_GE(chunks.size(), 3u);
    EXPECT_EQ(chunks.front().first, "IHDR");
    // IHDR starts with width and height, four bytes each, so depth is byte 8 and colour type byte
    // 9.
    EXPECT_EQ(chunks.front().second.at(8), 8) << "bit depth";
    EXPECT_EQ(chunks.front().second.at(9), c.colourType);
    std::map<std::string, Bytes> byType(chunks.begin(), chunks.end());
    EXPECT_EQ(byType.count("PLTE") ? byType["PLTE"].size() / 3 : 0, c.paletteEntries);
    // The map yields empty bytes for a type it lacks, which is how a missing tRNS matches the
    // empty expectation.
    EXPECT_EQ(byType["tRNS"], c.transparency);
    if (c.grab) {
      ASSERT_EQ(chunks.at(1).first, "grAb") << "grAb follows IHDR";
      // The cast restores the sign: -5 is stored as FF FF FF FB.
      EXPECT_EQ(int32_t(Big32(chunks.at(1).second, 0)), c.picture.leftOffset);
      EXPECT_EQ(int32_t(Big32(chunks.at(1).second, 4)), c.picture.topOffset);
    } else {
      EXPECT_EQ(byType.count("grAb"), 0u);
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
        stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 4),
        stbi_image_free);
    ASSERT_TRUE(rgba) << stbi_failure_reason();
    ASSERT_EQ(width, c.picture.width);
    ASSERT_EQ(height, c.picture.height);
    for (size_t pixel = 0; pixel < c.picture.indexes.size(); ++pixel) {
      const stbi_uc* at = rgba.get() + 4 * pixel;
      // A hole's colour is arbitrary, so its alpha alone is checked.
      if (!c.picture.opaque[pixel]) {
        EXPECT_EQ(at[3], 0) << "pixel " << pixel;
        continue;
      }
      const Rgb colour = palette.Colour(c.picture.indexes[pixel]);
      EXPECT_EQ(Rgb({at[0], at[1], at[2]}), colour) << "pixel " << pixel;
      EXPECT_EQ(at[3], 255) << "pixel " << pixel;
    }
  });
}

}  // namespace
}  // namespace cairnmill::media

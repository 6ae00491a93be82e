// Pictures into Doom pictures and flats, checked by a reader of the Doom picture format
// written here and by the nearest-colour rule computed here, over fixtures Pillow wrote
// (fixtures/make_fixtures.py); the files' true colours come from stb_image, a decoder the
// builder does not use. Damaged and lying files (fixtures/make_hostile.py) are refused.
#include "wad/media/picture_import.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "support/table_cases.h"
#include "support/temp_folder.h"

namespace cairnmill::media {
namespace {

using testing::ForEachCase;
using testing::ReadFile;

// Checks ImportPicture, ImportFlat and DecodeImage against answers worked out by separate code.
// For a picture, Fixture supplies the file, Decoded gives its true RGBA, ImportPicture makes the
// lump, and ReadDoomPicture turns that lump into a row-major grid compared pixel by pixel with
// NearestByHand. The refusal tests instead catch MediaError and look for a given piece of its
// message. The last test builds its BMP files in memory and stops at DecodeImage, before a palette
// comes into play. Fixtures are found through CAIRNMILL_SOURCE_DIR, so the working directory does
// not matter.
const std::string kFixtures = std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/";

// The name is appended to the fixtures folder as it stands, so it may hold a subfolder, as in
// "hostile/huge.png".
std::vector<uint8_t> Fixture(const std::string& name) {
  const std::string bytes = ReadFile(kFixtures + name);
  return {bytes.begin(), bytes.end()};
}

// Row-major, four bytes a pixel whatever the file's own channel count. When stb_image cannot load
// the file, rgba stays empty, so callers check the size before they index it.
struct TruePixels {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;
};

// 16-bit samples are rounded to 8 bits (v / 257 to the nearest), not cut to their high
// byte as stb_image does.
TruePixels Decoded(const std::vector<uint8_t>& file) {
  TruePixels pixels;
  int channels = 0;
  if (stbi_is_16_bit_from_memory(file.data(), int(file.size()))) {
    // stb_image allocates the buffer, so it goes back through stbi_image_free. The last argument
    // asks for four channels, which expands grey and indexed files to RGBA; channels receives the
    // file's own count and is not used.
    std::unique_ptr<stbi_us, void (*)(void*)> data(
        stbi_load_16_from_memory(file.data(), int(file.size()), &pixels.width, &pixels.height,
                                 &channels, 4),
        stbi_image_free);
    // A failed load leaves data null, and the loop condition then ends the loop before the first
    // read. For a sample of 0x12FF, 4863 / 257 is 18.92 and gives 19, where the high byte alone
    // would give 18.
    for (int i = 0; data && i < pixels.width * pixels.height * 4; ++i)
      pixels.rgba.push_back(uint8_t(std::lround(data.get()[i] / 257.0)));
    return pixels;
  }
  std::unique_ptr<stbi_uc, void (*)(void*)> data(
      stbi_load_from_memory(file.data(), int(file.size()), &pixels.width, &pixels.height, &channels,
                            4),
      stbi_image_free);
  if (data) pixels.rgba.assign(data.get(), data.get() + pixels.width * pixels.height * 4);
  return pixels;
}

// The Doom picture format read again, from its description: header, column offsets,
// posts of (top, length, pad, pixels, pad), 255 ends a column. -1: no pixel.
struct ReadPicture {
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;
  // Row-major like TruePixels::rgba, so one pixel number serves both. Values are palette indexes 0
  // to 255 or -1; int is used because a byte has no room left for the -1.
  std::vector<int> pixels;
  // The longest post met in any column, kept so that a test can hold the builder to its limit.
  int maxPost = 0;
};

// The cast to int16_t makes the value signed: the bytes FB FF give 65531, which becomes -5, as a
// left offset needs. at() throws on a lump that is too short instead of reading past its end.
int Le16(const std::vector<uint8_t>& b, size_t at) {
  return int16_t(b.at(at) | b.at(at + 1) << 8);
}

// Follows each column's offset and walks its posts until the 255 that ends it, painting their
// pixels into a grid that starts as -1. Post tops are taken as absolute rows, not as relative to
// the post before. The pad bytes and overlaps are checked on the way, so a malformed lump fails
// here before its pixels are compared.
ReadPicture ReadDoomPicture(const std::vector<uint8_t>& b) {
  ReadPicture picture{Le16(b, 0), Le16(b, 2), Le16(b, 4), Le16(b, 6), {}, 0};
  picture.pixels.assign(size_t(picture.width * picture.height), -1);
  for (int x = 0; x < picture.width; ++x) {
    size_t at = 0;
    // The 32-bit offsets start after the 8-byte header, lowest byte first, so they are put
    // together from the highest byte down. Column 2 has its offset in bytes 16 to 19, and byte 19
    // is read first.
    for (int i = 3; i >= 0; --i) at = (at << 8) | b.at(8 + 4 * size_t(x) + size_t(i));
    while (b.at(at) != 255) {
      const int row = b.at(at);
      const int length = b.at(at + 1);
      picture.maxPost = std::max(picture.maxPost, length);
      EXPECT_EQ(b.at(at + 2), b.at(at + 3)) << "pad before the post repeats its first pixel";
      // The pixels start at at + 3, so at + 2 + length is the last of them and at + 3 + length the
      // pad behind it, which must repeat it.
      EXPECT_EQ(b.at(at + 3 + size_t(length)), b.at(at + 2 + size_t(length)));
      for (int i = 0; i < length; ++i) {
        // A reference, so that the check below sees what an earlier post left in this place before
        // it is overwritten. at() throws if a post runs past the last row.
        int& pixel = picture.pixels.at(size_t((row + i) * picture.width + x));
        EXPECT_EQ(pixel, -1) << "posts overlap at column " << x;
        pixel = b.at(at + 3 + size_t(i));
      }
      // Two bytes for top and length and two pads surround the pixels: a post of 3 pixels takes 7
      // bytes.
      at += 4 + size_t(length);
    }
  }
  return picture;
}

// A plain search through the 256 entries by squared RGB distance, with no shortcut that could
// share a mistake with ColourMatcher.
int NearestByHand(const Palette& palette, int r, int g, int b) {
  int best = 0;
  long bestDistance = LONG_MAX;
  for (int i = 0; i < 256; ++i) {
    const Rgb c = palette.Colour(uint8_t(i));
    const long distance =
        long(c.r - r) * (c.r - r) + long(c.g - g) * (c.g - g) + long(c.b - b) * (c.b - b);
    // Strictly less, so on equal distances the lower index stays; with <= the last of several
    // equal colours would win.
    if (distance < bestDistance) bestDistance = distance, best = i;
  }
  return best;
}

TEST(PictureImport, EachFormatMapsEveryPixelToTheNearestColourAndKeepsTransparency) {
  struct Case {
    const char* what;
    const char* file;
    // The offsets expected in the picture's header; 0 for the files listed without a grAb chunk.
    int left, top;
    // Whether the fixture must hold at least one pixel with an alpha below 128.
    bool transparency;
  };
  const Case cases[] = {
      {"RGBA PNG with grAb offsets and alpha on both sides of 128", "rgba_grab.png", -5, 17, true},
      {"8-bit grey PNG", "grey.png", 0, 0, false},
      {"16-bit grey PNG", "grey16.png", 0, 0, false},
      {"grey and alpha PNG", "grey_alpha.png", 0, 0, true},
      {"indexed PNG with a transparent entry", "indexed.png", 0, 0, true},
      {"indexed GIF with a transparent entry", "indexed.gif", 0, 0, true},
      {"interlaced GIF", "interlaced.gif", 0, 0, false},
      {"24-bit BMP", "rgb.bmp", 0, 0, false},
      {"RGB PNG", "rgb.png", 0, 0, false},
  };
  const Palette palette = Palette::Freedoom();
  ForEachCase(cases, [&](const Case& c) {
    const std::vector<uint8_t> file = Fixture(c.file);
    const TruePixels truth = Decoded(file);
    // Ends this case when the fixture could not be decoded; an empty truth would otherwise give
    // nothing to compare.
    ASSERT_GT(truth.width, 0);
    ColourMatcher matcher(palette);
    const ReadPicture picture = ReadDoomPicture(ImportPicture(file, matcher));
    EXPECT_EQ(picture.width, truth.width);
    EXPECT_EQ(picture.height, truth.height);
    EXPECT_EQ(picture.left, c.left);
    EXPECT_EQ(picture.top, c.top);
    // A longer run of opaque pixels in a column has to be split into several posts.
    EXPECT_LE(picture.maxPost, 128);
    int transparent = 0;
    for (int pixel = 0; pixel < truth.width * truth.height; ++pixel) {
      const uint8_t* rgba = &truth.rgba[size_t(pixel) * 4];
      // The border lies between 127 and 128: alpha 127 must become a hole, and alpha 128 must
      // become a solid pixel with its colour matched as if fully opaque.
      if (rgba[3] < 128) {
        ++transparent;
        EXPECT_EQ(picture.pixels[size_t(pixel)], -1) << "pixel " << pixel << " is transparent";
      } else {
        EXPECT_EQ(picture.pixels[size_t(pixel)], NearestByHand(palette, rgba[0], rgba[1], rgba[2]))
            << "pixel " << pixel;
      }
    }
    // Guards the fixtures themselves: without a hole in the file, the loop above would pass and
    // say nothing about transparency.
    EXPECT_EQ(transparent > 0, c.transparency);
  });
}

TEST(PictureImport, TiesGoToTheLowestIndexAndAPaletteColourToItsFirstEntry) {
  const Palette palette = Palette::Freedoom();
  ColourMatcher matcher(palette);
  std::map<uint32_t, int> first;
  for (int i = 0; i < 256; ++i) {
    const Rgb c = palette.Colour(uint8_t(i));
    // The key packs the colour as 0xRRGGBB. emplace does nothing when the key is there already, so
    // each colour keeps the lowest index that has it.
    first.emplace(uint32_t(c.r << 16 | c.g << 8 | c.b), i);
  }
  ASSERT_LT(first.size(), 256u) << "Freedoom's palette repeats colours: the rule must choose";
  for (int i = 0; i < 256; ++i) {
    const Rgb c = palette.Colour(uint8_t(i));
    EXPECT_EQ(matcher.Nearest(c), first.at(uint32_t(c.r << 16 | c.g << 8 | c.b))) << i;
  }
  // Entry 7 is (10, 0, 0), every other entry black: (5, 0, 0) lies exactly between them
  // and goes to entry 0, the lowest of the black ones; (6, 0, 0) is nearer to entry 7.
  std::vector<uint8_t> bytes(768, 0);
  // Entries are three bytes each in the order R, G, B, so byte 21 is the red of entry 7.
  bytes[3 * 7] = 10;
  const Palette tie = *Palette::FromPlaypal(bytes);
  ColourMatcher tieMatcher(tie);
  // Squared distances: for red 5 they are 25 to black and 25 to entry 7, a tie; for red 6 they are
  // 36 and 16.
  EXPECT_EQ(tieMatcher.Nearest(Rgb{5, 0, 0}), 0);
  EXPECT_EQ(tieMatcher.Nearest(Rgb{6, 0, 0}), 7);
  // 256 entries of 3 bytes make 768, so one byte less must give no palette.
  EXPECT_FALSE(Palette::FromPlaypal(std::vector<uint8_t>(767, 0)));
}

TEST(PictureImport, DoomPicturesAndRawFlatsGoInAsTheyAre) {
  const Palette palette = Palette::Freedoom();
  ColourMatcher matcher(palette);
  const std::vector<uint8_t> picture = ImportPicture(Fixture("rgba_grab.png"), matcher);
  // The first import's result goes in again and must come out byte for byte the same, offsets and
  // posts included.
  EXPECT_EQ(ImportPicture(picture, matcher), picture);
  std::vector<uint8_t> raw(4096);
  // 4096 bytes are 64 x 64 indexes without a header. As 7 shares no factor with 256, the wrapped
  // values run through all 256 indexes, so remapping any one of them would show.
  for (size_t i = 0; i < raw.size(); ++i) raw[i] = uint8_t(i * 7);
  EXPECT_EQ(ImportFlat(raw, matcher), raw);
}

TEST(PictureImport, FlatsAre64By64IndexesInTheNearestColours) {
  const Palette palette = Palette::Freedoom();
  ColourMatcher matcher(palette);
  const std::vector<uint8_t> file = Fixture("flat.png");
  const TruePixels truth = Decoded(file);
  const std::vector<uint8_t> flat = ImportFlat(file, matcher);
  ASSERT_EQ(flat.size(), 4096u);
  for (size_t i = 0; i < flat.size(); ++i) {
    // Flat and decoded image are both row-major, so byte i of the flat answers to the four bytes
    // from 4 * i. Alpha takes no part: a flat has an index in every place.
    EXPECT_EQ(flat[i], NearestByHand(palette, truth.rgba[4 * i], truth.rgba[4 * i + 1],
                                     truth.rgba[4 * i + 2]))
        << i;
  }
}

TEST(PictureImport, FilesThatCannotBecomeTheLumpSayWhy) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    // Chooses the importer, since the same bytes can be refused with different words: the text
    // file fails as a picture and as a flat, and each message names what that importer would have
    // taken.
    bool flat;
    std::string says;
  };
  const std::string text = "not a picture at all";
  const Case cases[] = {
      {"colour type 5", Fixture("colour_type_5.png"), false,
       "damaged PNG: Invalid IHDR data (Invalid color type in IHDR)"},
      {"a flat of the wrong size", Fixture("flat_wrong_size.png"), true,
       "a flat is 64 x 64 pixels; this picture is 64 x 32"},
      {"pixels below row 254", Fixture("tall.png"), false, "below row 254"},
      {"text as a picture", {text.begin(), text.end()}, false, "not a PNG, GIF, BMP or Doom"},
      {"text as a flat", {text.begin(), text.end()}, true, "nor a raw flat of 4096 bytes"},
      {"a cut PNG",
       [] {
         std::vector<uint8_t> cut = Fixture("rgb.png");
         // The PNG signature takes 8 bytes and the IHDR chunk 25, so 40 bytes keep the header
         // whole and end 7 bytes into the next chunk, before its type is complete.
         cut.resize(40);
         return cut;
       }(),
       false, "damaged PNG: the file is cut short"},
  };
  const Palette palette = Palette::Freedoom();
  ForEachCase(cases, [&](const Case& c) {
    ColourMatcher matcher(palette);
    try {
      if (c.flat) {
        ImportFlat(c.file, matcher);
      } else {
        ImportPicture(c.file, matcher);
      }
      // Reached only when the importer returned normally. ADD_FAILURE records the failure without
      // throwing, so the handler below is not entered by it.
      ADD_FAILURE() << "no error";
    } catch (const MediaError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  });
}

// Each file the builder must refuse, with the words that say why; the picture is never
// made in part. The huge headers are refused from the header alone: nothing is allocated
// for their pixels (the tests of cairnmill-build hold them to a time and a memory limit).
TEST(PictureImport, DamagedCutShortAndLyingFilesAreRefused) {
  struct Case {
    const char* what;
    const char* file;
    bool flat;
    std::string says;
  };
  // Some messages carry numbers worked out from the file. For the cut BMP, a row of 37 pixels at 3
  // bytes is 111, padded to 112, and 29 rows make 3248 bytes; they start after the 14-byte and
  // 40-byte headers, at 54. The whole file would be 3302 bytes, and half of that is 1651.
  const Case cases[] = {
      {"a deflate block of the reserved type", "hostile/reserved_block.png", false,
       "damaged PNG: IDAT: invalid block type"},
      {"a PNG chunk whose CRC does not hold", "hostile/bad_crc.png", false,
       "damaged PNG: IDAT: CRC error"},
      {"a text chunk whose CRC does not hold", "hostile/bad_text_crc.png", false,
       "damaged PNG: tEXt: CRC error"},
      {"a zlib stream whose checksum does not hold", "hostile/bad_adler.png", false,
       "damaged PNG: IDAT: incorrect data check"},
      {"a PNG cut inside its pixels", "hostile/cut.png", false,
       "damaged PNG: the file is cut short"},
      {"a grAb chunk of 4 bytes", "hostile/short_grab.png", false,
       "its grAb chunk holds 4 bytes, not 8"},
      {"a PNG header of 23170 x 23170", "hostile/huge.png", false,
       "a picture of 23170 x 23170 pixels is larger than a Doom picture can be (32767 x 509 at "
       "most)"},
      {"a BMP header of 23170 x 23170", "hostile/huge.bmp", false,
       "a picture of 23170 x 23170 pixels is larger"},
      {"a GIF screen of 16383 x 16383", "hostile/huge.gif", false,
       "a picture of 16383 x 16383 pixels is larger"},
      {"the huge BMP as a flat", "hostile/huge.bmp", true,
       "a flat is 64 x 64 pixels; this picture is 23170 x 23170"},
      {"half a GIF", "hostile/cut.gif", false, "damaged GIF: the file is cut short"},
      {"a GIF pixel of a colour its table lacks", "hostile/bad_index.gif", false,
       "damaged GIF: a pixel's colour 3 is not in its table of 2"},
      {"half a BMP", "hostile/cut.bmp", false,
       "damaged BMP: the file is cut short: its 37 x 29 pixels need 3248 bytes from byte 54, and "
       "it holds 1651"},
      {"a BMP colour table past the end", "hostile/short_table.bmp", false,
       "damaged BMP: the colour table reaches past the end of the file"},
      {"an empty file", "hostile/empty.lmp", false, "not a PNG, GIF, BMP or Doom picture"},
      {"a sound", "hostile/cut.wav", false, "not a PNG, GIF, BMP or Doom picture"},
  };
  const Palette palette = Palette::Freedoom();
  ForEachCase(cases, [&](const Case& c) {
    ColourMatcher matcher(palette);
    const std::vector<uint8_t> file = Fixture(c.file);
    try {
      // Both importers return a vector of bytes, so ?: can choose between them as a statement. The
      // result is dropped, because only the exception matters here.
      c.flat ? ImportFlat(file, matcher) : ImportPicture(file, matcher);
      ADD_FAILURE() << "no error";
    } catch (const MediaError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  });
}

// The readers' own cases: every depth and layout of BMP the format defines, each pixel
// against the colours written into it here.
TEST(PictureImport, BmpOfEveryLayoutReadsItsOwnColours) {
  const auto le16 = [](std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8));
  };
  // le16 writes just the low 16 bits of what it gets, so v needs no mask before the first call.
  const auto le32 = [&](std::vector<uint8_t>& out, uint32_t v) {
    le16(out, v), le16(out, v >> 16);
  };
  // A 3 x 2 BMP: the 40-byte header (or `header` bytes), the table, then rows padded to 4.
  const auto bmp = [&](int depth, int height, uint32_t compression, std::vector<uint32_t> masks,
                       std::vector<uint8_t> table, std::vector<uint8_t> rows, uint32_t header) {
    std::vector<uint8_t> info;
    // Header size, width, height and plane count. A height of -2 is stored as 0xFFFFFFFE, the sign
    // that marks rows stored top-down.
    le32(info, header), le32(info, 3), le32(info, uint32_t(height)), le16(info, 1);
    // Depth and compression, where 0 is plain and 3 means channel masks follow. The image size and
    // the resolutions stay 0.
    le16(info, uint32_t(depth)), le32(info, compression), le32(info, 0), le32(info, 0);
    le32(info, 0), le32(info, uint32_t(table.size() / 4)), le32(info, 0);
    // The masks begin at byte 40. With a 40-byte header they come after it; with the 108-byte one
    // they are part of it, and the resize below fills the remainder.
    for (const uint32_t mask : masks) le32(info, mask);
    // Taking the larger size keeps the masks behind a short header: 40 + 12 = 52 bytes stay 52,
    // while 40 + 16 = 56 grow to 108.
    info.resize(std::max<size_t>(info.size(), header), 0);
    std::vector<uint8_t> out = {'B', 'M'};
    // File size and reserved field are left 0; the third number is where the pixels start. With
    // the four-entry table and a 40-byte header it is 14 + 40 + 16 = 70.
    le32(out, 0), le32(out, 0), le32(out, uint32_t(14 + info.size() + table.size()));
    out.insert(out.end(), info.begin(), info.end());
    out.insert(out.end(), table.begin(), table.end());
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
  };
  // The table: 0 red, 1 green, 2 blue, 3 white (B, G, R, 0).
  const std::vector<uint8_t> table = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
  // Top row: red, green, blue; bottom row: white, red, green (rows stored bottom up).
  using Rgba = std::array<uint8_t, 4>;
  const Rgba R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255};
  const std::vector<Rgba> expected = {R, G, B, W, R, G};
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // Bottom-up files give the white, red, green row first. At 4 bits the bytes 30 10 are the
  // indexes 3, 0, 1 and a filler. At 16 bits FF 7F is 0x7FFF, white, and 00 7C is 0x7C00, red; a
  // full 5-bit channel of 31 must widen to 255, not to 248. Rows of 6 bytes are padded to 8, and
  // rows of 9 to 12.
  const Case cases[] = {
      {"1 bit (two colours: red and green only)",
       bmp(1, 2, 0, {}, {0, 0, 255, 0, 0, 255, 0, 0}, {0b01000000, 0, 0, 0, 0b01000000, 0, 0, 0},
           40)},
      {"4 bits", bmp(4, 2, 0, {}, table, {0x30, 0x10, 0, 0, 0x01, 0x20, 0, 0}, 40)},
      {"8 bits", bmp(8, 2, 0, {}, table, {3, 0, 1, 0, 0, 1, 2, 0}, 40)},
      {"8 bits, top-down", bmp(8, -2, 0, {}, table, {0, 1, 2, 0, 3, 0, 1, 0}, 40)},
      {"16 bits 5-5-5",
       bmp(16, 2, 0, {}, {},
           {0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03, 0, 0, 0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0},
           40)},
      {"16 bits 5-6-5 through masks",
       bmp(16, 2, 3, {0xF800, 0x07E0, 0x001F}, {},
           {0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0},
           40)},
      {"24 bits", bmp(24, 2, 0, {}, {}, {255, 255, 255, 0, 0,   255, 0,   255, 0, 0, 0, 0,
                                         0,   0,   255, 0, 255, 0,   255, 0,   0, 0, 0, 0},
                      40)},
      {"32 bits through masks in a 108-byte header, alpha opaque",
       bmp(32, 2, 3, {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000}, {},
           {255, 255, 255, 255, 0, 0,   255, 255, 0,   255, 0, 255,
            0,   0,   255, 255, 0, 255, 0,   255, 255, 0,   0, 255},
           108)},
  };
  ForEachCase(cases, [&](const Case& c) {
    const RgbaImage image = DecodeImage(c.file);
    ASSERT_EQ(image.width, 3);
    ASSERT_EQ(image.height, 2);
    // The case's name selects the expectation, so renaming the 1-bit case would break it.
    const bool twoColours = std::string(c.what).starts_with("1 bit");
    for (size_t pixel = 0; pixel < 6; ++pixel) {
      Rgba want = expected[pixel];
      // Both 1-bit rows are the bits 0, 1, 0, red, green, red, which puts green in the middle
      // column: pixels 1 and 4.
      if (twoColours) want = (pixel == 1 || pixel == 4) ? G : R;
      const Rgba got{image.rgba[4 * pixel], image.rgba[4 * pixel + 1], image.rgba[4 * pixel + 2],
                     image.rgba[4 * pixel + 3]};
      EXPECT_EQ(got, want) << "pixel " << pixel;
    }
  });
}

}  // namespace
}  // namespace cairnmill::media

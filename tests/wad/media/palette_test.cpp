// The nearest palette entry, looked up through the cells of the colour cube, is the one a
// search of all 256 entries finds, ties to the lowest index, for palettes of every shape.
#include "wad/media/palette.h"

#include <gtest/gtest.h>

#include <random>

#include "support/table_cases.h"

namespace cairnmill::media {
namespace {

using testing::ForEachCase;

uint8_t SearchedNearest(const Palette& palette, Rgb colour) {
  int best = 0;
  int bestDistance = 1 << 30;
  for (int index = 0; index < 256; ++index) {
    const Rgb entry = palette.Colour(uint8_t(index));
    const int dr = entry.r - colour.r;
    const int dg = entry.g - colour.g;
    const int db = entry.b - colour.b;
    if (dr * dr + dg * dg + db * db < bestDistance) {
      bestDistance = dr * dr + dg * dg + db * db;
      best = index;
    }
  }
  return uint8_t(best);
}

Palette Made(const std::function<Rgb(int)>& entry) {
  std::vector<uint8_t> bytes;
  for (int index = 0; index < 256; ++index) {
    const Rgb colour = entry(index);
    bytes.insert(bytes.end(), {colour.r, colour.g, colour.b});
  }
  return *Palette::FromPlaypal(bytes);
}

TEST(ColourMatcher, FindsWhatASearchOfEveryEntryFinds) {
  std::mt19937 random(1);
  const auto byte = [&random] { return uint8_t(random() & 255); };
  struct Case {
    const char* what;
    Palette palette;
  };
  const Case cases[] = {
      {"Freedoom's colours", Palette::Freedoom()},
      {"random colours", Made([&](int) {
         return Rgb{byte(), byte(), byte()};
       })},
      // Many entries at one distance: the lowest index must win in every cell.
      {"a grey ramp held twice", Made([](int i) {
         return Rgb{uint8_t(i / 2 * 2), uint8_t(i / 2 * 2), uint8_t(i / 2 * 2)};
       })},
      // Every entry a candidate of every cell: more than a cell's count can say.
      {"one colour 256 times", Made([](int) {
         return Rgb{100, 100, 100};
       })},
      {"a few colours at the cells' corners", Made([](int i) {
         return Rgb{uint8_t((i & 1) * 255), uint8_t((i >> 1 & 1) * 248), uint8_t((i >> 2 & 1) * 7)};
       })},
  };
  ForEachCase(cases, [&](const Case& c) {
    ColourMatcher matcher(c.palette);
    int wrong = 0;
    // Both ends of every cell on each channel, and colours between.
    for (int r = 0; r < 256; r += 7) {
      for (int g = 0; g < 256; g += (g % 8 == 0 ? 7 : 1)) {
        for (int b = 0; b < 256; b += 5) {
          const Rgb colour{uint8_t(r), uint8_t(g), uint8_t(b)};
          if (matcher.Nearest(colour) != SearchedNearest(c.palette, colour) && ++wrong < 5)
            ADD_FAILURE() << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
        }
      }
    }
    for (int i = 0; i < 20000; ++i) {
      const Rgb colour{byte(), byte(), byte()};
      if (matcher.Nearest(colour) != SearchedNearest(c.palette, colour) && ++wrong < 5)
        ADD_FAILURE() << int(colour.r) << "," << int(colour.g) << "," << int(colour.b);
    }
    EXPECT_EQ(wrong, 0);
  });
}

}  // namespace
}  // namespace cairnmill::media

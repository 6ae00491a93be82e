/*
 * Holds 256-entry colour tables and finds the entry closest to an arbitrary RGB colour, by squared
 * distance over the three channels. The matcher splits colour space into cells of 8 values per
 * channel and, the first time a colour falls in a cell, works out which entries could win anywhere
 * inside it. Later lookups in that cell compare only those entries, and the answer is the same as
 * a search of the whole palette. Lookups therefore change the matcher's shared tables, so
 * concurrent calls on one matcher need locking by the caller.
 */
#include "wad/media/palette.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace cairnmill::media {

namespace {

// The first palette of Freedoom's PLAYPAL (Freedoom 0.12), the game whose colours a pack
// without an IWAD is drawn in: 256 red, green, blue triples.
constexpr uint8_t kFreedoomPalette[Palette::kBytes] = {
    0,   0,   0,   31,  23,  11,  23,  15,  7,   75,  75,  75,  255, 255, 255, 27,  27,  27,  19,
    19,  19,  11,  11,  11,  7,   7,   7,   47,  55,  31,  35,  43,  15,  23,  31,  7,   15,  23,
    0,   79,  59,  43,  71,  51,  35,  63,  43,  27,  255, 183, 183, 247, 171, 171, 243, 163, 163,
    235, 151, 151, 231, 143, 143, 223, 135, 135, 219, 123, 123, 211, 115, 115, 203, 107, 107, 199,
    99,  99,  191, 91,  91,  187, 87,  87,  179, 79,  79,  175, 71,  71,  167, 63,  63,  163, 59,
    59,  155, 51,  51,  151, 47,  47,  143, 43,  43,  139, 35,  35,  131, 31,  31,  127, 27,  27,
    119, 23,  23,  115, 19,  19,  107, 15,  15,  103, 11,  11,  95,  7,   7,   91,  7,   7,   83,
    7,   7,   79,  0,   0,   71,  0,   0,   67,  0,   0,   255, 235, 223, 255, 227, 211, 255, 219,
    199, 255, 211, 187, 255, 207, 179, 255, 199, 167, 255, 191, 155, 255, 187, 147, 255, 179, 131,
    247, 171, 123, 239, 163, 115, 231, 155, 107, 223, 147, 99,  215, 139, 91,  207, 131, 83,  203,
    127, 79,  191, 123, 75,  179, 115, 71,  171, 111, 67,  163, 107, 63,  155, 99,  59,  143, 95,
    55,  135, 87,  51,  127, 83,  47,  119, 79,  43,  107, 71,  39,  95,  67,  35,  83,  63,  31,
    75,  55,  27,  63,  47,  23,  51,  43,  19,  43,  35,  15,  239, 239, 239, 231, 231, 231, 223,
    223, 223, 219, 219, 219, 211, 211, 211, 203, 203, 203, 199, 199, 199, 191, 191, 191, 183, 183,
    183, 179, 179, 179, 171, 171, 171, 167, 167, 167, 159, 159, 159, 151, 151, 151, 147, 147, 147,
    139, 139, 139, 131, 131, 131, 127, 127, 127, 119, 119, 119, 111, 111, 111, 107, 107, 107, 99,
    99,  99,  91,  91,  91,  87,  87,  87,  79,  79,  79,  71,  71,  71,  67,  67,  67,  59,  59,
    59,  55,  55,  55,  47,  47,  47,  39,  39,  39,  35,  35,  35,  119, 255, 111, 111, 239, 103,
    103, 223, 95,  95,  207, 87,  91,  191, 79,  83,  175, 71,  75,  159, 63,  67,  147, 55,  63,
    131, 47,  55,  115, 43,  47,  99,  35,  39,  83,  27,  31,  67,  23,  23,  51,  15,  19,  35,
    11,  11,  23,  7,   191, 167, 143, 183, 159, 135, 175, 151, 127, 167, 143, 119, 159, 135, 111,
    155, 127, 107, 147, 123, 99,  139, 115, 91,  131, 107, 87,  123, 99,  79,  119, 95,  75,  111,
    87,  67,  103, 83,  63,  95,  75,  55,  87,  67,  51,  83,  63,  47,  159, 131, 99,  143, 119,
    83,  131, 107, 75,  119, 95,  63,  103, 83,  51,  91,  71,  43,  79,  59,  35,  67,  51,  27,
    123, 127, 99,  111, 115, 87,  103, 107, 79,  91,  99,  71,  83,  87,  59,  71,  79,  51,  63,
    71,  43,  55,  63,  39,  255, 255, 115, 235, 219, 87,  215, 187, 67,  195, 155, 47,  175, 123,
    31,  155, 91,  19,  135, 67,  7,   115, 43,  0,   255, 255, 255, 255, 219, 219, 255, 187, 187,
    255, 155, 155, 255, 123, 123, 255, 95,  95,  255, 63,  63,  255, 31,  31,  255, 0,   0,   239,
    0,   0,   227, 0,   0,   215, 0,   0,   203, 0,   0,   191, 0,   0,   179, 0,   0,   167, 0,
    0,   155, 0,   0,   139, 0,   0,   127, 0,   0,   115, 0,   0,   103, 0,   0,   91,  0,   0,
    79,  0,   0,   67,  0,   0,   231, 231, 255, 199, 199, 255, 171, 171, 255, 143, 143, 255, 115,
    115, 255, 83,  83,  255, 55,  55,  255, 27,  27,  255, 0,   0,   255, 0,   0,   227, 0,   0,
    203, 0,   0,   179, 0,   0,   155, 0,   0,   131, 0,   0,   107, 0,   0,   83,  255, 255, 255,
    255, 235, 219, 255, 215, 187, 255, 199, 155, 255, 179, 123, 255, 163, 91,  255, 143, 59,  255,
    127, 27,  243, 115, 23,  235, 111, 15,  223, 103, 15,  215, 95,  11,  203, 87,  7,   195, 79,
    0,   183, 71,  0,   175, 67,  0,   255, 255, 255, 255, 255, 215, 255, 255, 179, 255, 255, 143,
    255, 255, 107, 255, 255, 71,  255, 255, 35,  255, 255, 0,   167, 63,  0,   159, 55,  0,   147,
    47,  0,   135, 35,  0,   79,  59,  39,  67,  47,  27,  55,  35,  19,  47,  27,  11,  0,   0,
    83,  0,   0,   71,  0,   0,   59,  0,   0,   47,  0,   0,   35,  0,   0,   23,  0,   0,   11,
    0,   0,   0,   255, 159, 67,  255, 231, 75,  255, 123, 255, 255, 0,   255, 207, 0,   207, 159,
    0,   155, 111, 0,   107, 167, 107, 107,
};

}  // namespace

Palette Palette::Freedoom() {
  Palette palette;
  std::copy(std::begin(kFreedoomPalette), std::end(kFreedoomPalette), palette.rgb_.begin());
  return palette;
}

// Takes the first 256 triples and ignores whatever follows, so a lump holding several palettes
// yields its first. Input shorter than one palette gives nullopt, not a partly filled table.
std::optional<Palette> Palette::FromPlaypal(std::span<const uint8_t> playpal) {
  if (playpal.size() < kBytes) return std::nullopt;
  Palette palette;
  std::copy_n(playpal.begin(), kBytes, palette.rgb_.begin());
  return palette;
}

Rgb Palette::Colour(uint8_t index) const {
  // Every uint8_t index is valid: 255 gives offset 765, whose triple ends at byte 767, the last of
  // the table.
  const size_t at = size_t{index} * 3;
  return Rgb{rgb_[at], rgb_[at + 1], rgb_[at + 2]};
}

namespace {

int Squared(int value) {
  return value * value;
}

// The farthest and the nearest a channel value lies from the 8 values from `low` on.
int Farthest(int value, int low) {
  // The distance is greatest at one end of the range, so checking both ends is enough. For low 96
  // (96 to 103), value 100 gives max(4, 3) = 4 and value 20 gives 83.
  return std::max(std::abs(value - low), std::abs(value - (low + 7)));
}
// Zero when the value lies within the range, else the distance to its closer end: for low 96, 100
// gives 0, 90 gives 6 and 110 gives 7.
int Gap(int value, int low) {
  return value < low ? low - value : value > low + 7 ? value - (low + 7) : 0;
}

}  // namespace

// Every cell starts as kNotYet, so the cost of building a candidate list is paid only for cells
// that are looked up.
ColourMatcher::ColourMatcher(const Palette& palette) : palette_(palette), cells_(kCells, kNotYet) {}

// An entry can be nearest to some colour of the cell only if its nearest distance to the
// cell is within the smallest farthest distance of any entry: that entry is never farther.
uint32_t ColourMatcher::CandidatesOf(size_t cell) {
  // Undoes the packing in Nearest, giving the lowest value of each channel in the cell. Cell 25990
  // unpacks to 25, 12 and 6, so its lows are 200, 96 and 48.
  const int low[3] = {int(cell >> 10) << 3, int((cell >> 5) & 31) << 3, int(cell & 31) << 3};
  std::array<int, 256> nearest{};
  int bound = std::numeric_limits<int>::max();
  for (int index = 0; index < 256; ++index) {
    const Rgb entry = palette_.Colour(static_cast<uint8_t>(index));
    const int value[3] = {entry.r, entry.g, entry.b};
    int far = 0;
    for (int channel = 0; channel < 3; ++channel) {
      far += Squared(Farthest(value[channel], low[channel]));
      nearest[size_t(index)] += Squared(Gap(value[channel], low[channel]));
    }
    // The sums are squared distances, at most 3 * 255 * 255 = 195075, so they fit an int and
    // compare in the same order as true distances.
    bound = std::min(bound, far);
  }
  // A list is one count byte followed by that many palette indexes in ascending order. It is
  // addressed by offset because push_back may move the vector's storage.
  const auto start = static_cast<uint32_t>(candidates_.size());
  candidates_.push_back(0);
  for (int index = 0; index < 256; ++index) {
    // Equality must stay in: an entry exactly at the bound may still tie for nearest. The entry
    // that set the bound always passes, so no list is empty.
    if (nearest[size_t(index)] > bound) continue;
    candidates_.push_back(static_cast<uint8_t>(index));
    // With all 256 entries kept, this byte wraps to 0, which cannot be mistaken for an empty list.
    ++candidates_[start];
  }
  cells_[cell] = start;
  return start;
}

uint8_t ColourMatcher::Nearest(Rgb colour) {
  // Keeps the top 5 bits of each channel, red highest. Colour (200, 100, 50) gives 25, 12 and 6,
  // so the cell is 25 * 1024 + 12 * 32 + 6 = 25990.
  const size_t cell =
      (size_t{colour.r} >> 3 << 10) | (size_t{colour.g} >> 3 << 5) | (colour.b >> 3);
  uint32_t start = cells_[cell];
  if (start == kNotYet) start = CandidatesOf(cell);
  // Read after CandidatesOf has run, since that call appends to candidates_.
  const size_t count = candidates_[start];
  // A count of 0 stands for 256 (every entry), which the byte cannot hold.
  if (count == 1) return candidates_[start + 1];
  int best = 0;
  int bestDistance = std::numeric_limits<int>::max();
  // Candidates come in ascending palette order, which the tie rule below relies on when a palette
  // repeats a colour.
  for (size_t i = 0; i < (count == 0 ? 256 : count); ++i) {
    const uint8_t index = candidates_[start + 1 + i];
    const Rgb entry = palette_.Colour(index);
    const int distance = Squared(int{entry.r} - colour.r) + Squared(int{entry.g} - colour.g) +
                         Squared(int{entry.b} - colour.b);
    // Strictly smaller: of entries at the same distance the lowest index stays.
    if (distance < bestDistance) {
      bestDistance = distance;
      best = index;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace cairnmill::media

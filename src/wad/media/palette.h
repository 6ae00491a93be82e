// The 256 colours a Doom picture's bytes index (the first palette of a game's PLAYPAL),
// and the rule that turns a true colour into one of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cairnmill::media {

struct Rgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

class Palette {
 public:
  static constexpr size_t kBytes = 768;

  // Freedoom's colours: the palette of a pack that names no IWAD.
  static Palette Freedoom();
  // The first palette of a PLAYPAL lump; nothing when the lump is too short for one.
  static std::optional<Palette> FromPlaypal(std::span<const uint8_t> playpal);

  Rgb Colour(uint8_t index) const;
  std::span<const uint8_t, kBytes> Bytes() const { return rgb_; }

 private:
  std::array<uint8_t, kBytes> rgb_{};
};

// The nearest palette entry to a colour by squared RGB distance, ties to the lowest index.
// The colour cube is cut into 32,768 cells of 8 x 8 x 8 (five bits a channel); each cell,
// when first met, is given the few entries that can be nearest to any colour in it, and
// a colour is then measured against those alone. Most cells have a single one.
class ColourMatcher {
 public:
  explicit ColourMatcher(const Palette& palette);
  uint8_t Nearest(Rgb colour);

 private:
  static constexpr size_t kCells = 32768;
  static constexpr uint32_t kNotYet = 0xFFFFFFFF;
  uint32_t CandidatesOf(size_t cell);

  const Palette& palette_;
  std::vector<uint32_t> cells_;      // where each cell's candidates start, or kNotYet
  std::vector<uint8_t> candidates_;  // per cell met: a count, then the entries in order
};

}  // namespace cairnmill::media

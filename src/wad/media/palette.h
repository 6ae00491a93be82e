// The 256 colours a Doom picture's bytes index (the first palette of a game's PLAYPAL),
// and the rule that turns a true colour into one of them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>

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
// Pictures repeat few colours many times, so each answer is kept.
class ColourMatcher {
 public:
  explicit ColourMatcher(const Palette& palette) : palette_(palette) {}
  uint8_t Nearest(Rgb colour);

 private:
  const Palette& palette_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

}  // namespace cairnmill::media

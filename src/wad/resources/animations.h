// Boom's ANIMATED and SWITCHES lumps, and the lists the engines use when a WAD has
// neither (vanilla's built-in tables, which a written lump replaces and so must repeat).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "wad/lump_bytes.h"

namespace cairnmill::resources {

struct Animation {
  bool texture = false;  // false: a flat animation
  std::string last;
  std::string first;
  int32_t speed = 8;

  friend bool operator==(const Animation&, const Animation&) = default;
};

struct SwitchPair {
  std::string off;
  std::string on;
  int16_t episode = 1;  // 1 shareware, 2 registered, 3 Doom II

  friend bool operator==(const SwitchPair&, const SwitchPair&) = default;
};

// Records up to the terminating one (type 255, episode 0). Throws ResourceFormatError.
std::vector<Animation> ParseAnimated(std::span<const uint8_t> bytes);
std::vector<SwitchPair> ParseSwitches(std::span<const uint8_t> bytes);
Bytes EncodeAnimated(const std::vector<Animation>& animations);
Bytes EncodeSwitches(const std::vector<SwitchPair>& switches);

const std::vector<Animation>& BuiltInAnimations();
const std::vector<SwitchPair>& BuiltInSwitches();

// The names an animation cycles through: from `first` to `last` in `order` (the flats'
// directory order or the texture table's order). Empty when either is missing or `last`
// comes first, as the engines then skip or reject the animation.
std::vector<std::string> AnimationFrames(const std::vector<std::string>& order,
                                         const std::string& first, const std::string& last);

}  // namespace cairnmill::resources

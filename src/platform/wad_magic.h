// The four bytes a WAD file starts with: "IWAD" for a game's own file, "PWAD" for a patch
// to one. Case matters; nothing else is a WAD. The platform tells an IWAD at the output's
// name by them, and the WAD core every source it opens.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace cairnmill {

enum class WadKind { kIwad, kPwad };

using WadMagic = std::array<uint8_t, 4>;

inline constexpr WadMagic kIwadMagic = {'I', 'W', 'A', 'D'};
inline constexpr WadMagic kPwadMagic = {'P', 'W', 'A', 'D'};

// Which kind of WAD starts with `magic`; nothing when none does.
constexpr std::optional<WadKind> WadKindOf(std::span<const uint8_t, 4> magic) {
  const auto is = [&magic](const WadMagic& wanted) {
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (magic[i] != wanted[i]) return false;
    }
    return true;
  };
  if (is(kIwadMagic)) return WadKind::kIwad;
  if (is(kPwadMagic)) return WadKind::kPwad;
  return std::nullopt;
}

}  // namespace cairnmill

// The two records of the Doom WAD format that the tool reads and writes.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace cairnmill {

struct WadHeader {
  std::array<char, 4> magic{};  // "IWAD" or "PWAD"
  int32_t lumpCount = 0;
  int32_t directoryOffset = 0;
};

struct WadDirectoryEntry {
  int32_t lumpOffset = 0;
  int32_t lumpSize = 0;
  std::array<char, 8> lumpName{};  // shorter names are followed by zero bytes
};

}  // namespace cairnmill

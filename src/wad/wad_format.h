// The two records of the Doom WAD format that the tool reads and writes and their byte
// layout (little-endian, encoded field by field so the host's layout never matters).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cairnmill {

using LumpName = std::array<char, 8>;

struct WadHeader {
  std::array<char, 4> magic{};  // "IWAD" or "PWAD"
  int32_t lumpCount = 0;
  int32_t directoryOffset = 0;
};

struct WadDirectoryEntry {
  int32_t lumpOffset = 0;
  int32_t lumpSize = 0;
  LumpName lumpName{};  // shorter names are followed by zero bytes

  friend bool operator==(const WadDirectoryEntry&, const WadDirectoryEntry&) = default;
};

inline constexpr int kWadHeaderSize = 12;
inline constexpr int kWadEntrySize = 16;

using WadHeaderBytes = std::array<uint8_t, kWadHeaderSize>;
using WadEntryBytes = std::array<uint8_t, kWadEntrySize>;

int32_t DecodeInt32(std::span<const uint8_t, 4> bytes);
void EncodeInt32(int32_t value, std::span<uint8_t, 4> bytes);

WadHeader DecodeHeader(std::span<const uint8_t, kWadHeaderSize> bytes);
WadHeaderBytes EncodeHeader(const WadHeader& header);
WadDirectoryEntry DecodeEntry(std::span<const uint8_t, kWadEntrySize> bytes);
WadEntryBytes EncodeEntry(const WadDirectoryEntry& entry);

// "IWAD" or "PWAD", exactly (case matters).
bool IsWadMagic(std::span<const uint8_t, 4> magic);
inline bool IsIwadMagic(std::span<const uint8_t, 4> magic) {
  return magic[0] == 'I' && magic[1] == 'W' && magic[2] == 'A' && magic[3] == 'D';
}

LumpName MakeLumpName(std::string_view text);
// The eight name bytes as text, zero bytes included.
inline std::string_view NameBytes(const LumpName& name) {
  return std::string_view(name.data(), name.size());
}
// The name as a message prints it: up to the first zero byte, other bytes outside
// printable ASCII shown as "?".
std::string PrintableName(const LumpName& name);

}  // namespace cairnmill

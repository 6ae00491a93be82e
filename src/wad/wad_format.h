// The two records of the Doom WAD format that the tool reads and writes, their byte
// layout (little-endian, encoded field by field so the host's layout never matters), and
// how a level is recognised in a directory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

// The four bytes a level's marker starts with: "E", episode, "M", mission, in decimal.
// Numbers of more than one digit give a longer text, which no four bytes can match.
std::string LevelName(int episode, int mission);
// The marker the builder writes for a target slot: the level name and four zero bytes.
LumpName TargetMarkerName(int episode, int mission);
// Whether the first four bytes of `name` are `levelName`; the rest is not looked at.
bool IsMarkerOf(const LumpName& name, std::string_view levelName);
// The level of a marker whose first four bytes are E, 1-9, M, 1-9.
struct LevelId {
  int episode = 0;
  int mission = 0;
};
std::optional<LevelId> MarkerLevel(const LumpName& name);
// Whether a copied lump is a level's last: exactly "BLOCKMAP" (all eight bytes), or any
// name whose first byte is "E" (the next level's marker, when BLOCKMAP is missing).
bool EndsLevel(const LumpName& name);

LumpName MakeLumpName(std::string_view text);
// The eight name bytes as text, zero bytes included.
inline std::string_view NameBytes(const LumpName& name) {
  return std::string_view(name.data(), name.size());
}
// The name as a message prints it: up to the first zero byte, other bytes outside
// printable ASCII shown as "?".
std::string PrintableName(const LumpName& name);

}  // namespace cairnmill

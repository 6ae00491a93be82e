// The two records of the Doom WAD format that the tool reads and writes and their byte
// layout (little-endian, encoded field by field so the host's layout never matters).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wad_magic.h"

namespace cairnmill {

using LumpName = std::array<char, 8>;

struct WadHeader {
  WadMagic magic = kPwadMagic;
  int32_t lumpCount = 0;
  int32_t directoryOffset = 0;
  // The game's own file; every test of a source for an IWAD asks this.
  bool IsIwad() const { return WadKindOf(magic) == WadKind::kIwad; }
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

// The little-endian fields every WAD structure and lump is made of, `at` bytes into
// `bytes`, which the caller has made sure hold them. A signed field is the same bits, cast.
// On a little-endian host each is one load or store.
inline uint16_t Little16(std::span<const uint8_t> bytes, size_t at = 0) {
  if constexpr (std::endian::native == std::endian::little) {
    uint16_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
  }
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}
inline uint32_t Little32(std::span<const uint8_t> bytes, size_t at = 0) {
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t value;
    std::memcpy(&value, bytes.data() + at, sizeof value);
    return value;
  }
  return uint32_t{bytes[at]} | (uint32_t{bytes[at + 1]} << 8) | (uint32_t{bytes[at + 2]} << 16) |
         (uint32_t{bytes[at + 3]} << 24);
}
inline void PutLittle16(uint16_t value, std::span<uint8_t> bytes, size_t at = 0) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
inline void PutLittle32(uint32_t value, std::span<uint8_t> bytes, size_t at = 0) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

WadHeader DecodeHeader(std::span<const uint8_t, kWadHeaderSize> bytes);
WadHeaderBytes EncodeHeader(const WadHeader& header);
WadDirectoryEntry DecodeEntry(std::span<const uint8_t, kWadEntrySize> bytes);
WadEntryBytes EncodeEntry(const WadDirectoryEntry& entry);
// The entries' bytes as a file holds them, straight from memory, on a host that holds an
// entry so (little-endian, no padding); nothing elsewhere, where each is encoded instead.
std::optional<std::span<const uint8_t>> EntriesAsStored(std::span<const WadDirectoryEntry> entries);

// Takes the bytes of a WAD as they are made, in order.
using WadBytesSink = std::function<void(std::span<const uint8_t>)>;
// The directory's bytes as a file holds them, given to `sink` in a few large pieces: a
// directory of millions of entries is never held twice.
void EncodeDirectory(std::span<const WadDirectoryEntry> entries, const WadBytesSink& sink);
// The same bytes, each entry encoded field by field a block at a time: the directory of a
// host that does not hold entries as a file does.
void EncodeEachEntry(std::span<const WadDirectoryEntry> entries, const WadBytesSink& sink);

// A lump of a WAD made in memory.
struct MemoryLump {
  LumpName name{};
  std::span<const uint8_t> bytes;
};
// The largest WAD a 32-bit directory offset can address.
inline constexpr int64_t kLargestWadOffset = 0x7FFFFFFF;
// A whole PWAD in memory: the header, the lumps back to back in order, the directory.
// Nothing when the lumps are too large for a WAD to address.
std::optional<std::vector<uint8_t>> EncodePwad(std::span<const MemoryLump> lumps);

LumpName MakeLumpName(std::string_view text);
// The eight name bytes as text, zero bytes included.
inline std::string_view NameBytes(const LumpName& name) {
  return std::string_view(name.data(), name.size());
}
// The name as a message prints it: up to the first zero byte, other bytes outside
// printable ASCII shown as "?".
std::string PrintableName(const LumpName& name);

// A name as the engines compare it: up to the first zero byte, in upper case.
std::string CanonicalName(std::string_view raw);

// Eight name bytes as one number, cut at the first zero byte and case kept: byte i of
// the name in bits 8i to 8i+7. Names are told apart as numbers, a word at a time.
inline uint64_t ExactKey(std::span<const uint8_t, 8> name) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x80 * kOnes;
  uint64_t word = 0;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&word, name.data(), sizeof word);
  } else {
    for (size_t i = 0; i < 8; ++i) word |= uint64_t{name[i]} << (8 * i);
  }
  // The lowest zero byte and all above it cleared.
  if (const uint64_t zeros = (word - kOnes) & ~word & kHighBits; zeros != 0) {
    word &= ((zeros & (~zeros + 1)) >> 7) - 1;
  }
  return word;
}
inline uint64_t ExactKey(const LumpName& name) {
  return ExactKey(std::span<const uint8_t, 8>(reinterpret_cast<const uint8_t*>(name.data()), 8));
}
// The key of a name written in the code (at most eight characters).
consteval uint64_t ExactKey(std::string_view text) {
  uint64_t key = 0;
  for (size_t i = 0; i < text.size() && i < 8; ++i)
    key |= uint64_t{static_cast<uint8_t>(text[i])} << (8 * i);
  return key;
}

// Whether byte `at` of a key (a name's character there) is a digit.
constexpr bool KeyHasDigitAt(uint64_t key, int at) {
  const auto c = static_cast<char>(key >> (8 * at));
  return c >= '0' && c <= '9';
}

// Eight name bytes as the engines look them up, as one number: ExactKey in upper case.
// Levels name the same few resources thousands of times and directories hold millions
// of entries.
inline uint64_t LookupKey(std::span<const uint8_t, 8> name) {
  constexpr uint64_t kOnes = 0x0101010101010101;
  constexpr uint64_t kHighBits = 0x80 * kOnes;
  const uint64_t word = ExactKey(name);
  // 'a' to 'z' (and only they, high bit clear) lose their 0x20.
  const uint64_t low = word & (0x7F * kOnes);
  const uint64_t fromA = low + (0x80 - 'a') * kOnes;
  const uint64_t pastZ = low + (0x80 - 'z' - 1) * kOnes;
  const uint64_t lower = fromA & ~pastZ & ~word & kHighBits;
  return word ^ (lower >> 2);
}
inline uint64_t LookupKey(const LumpName& name) {
  return LookupKey(std::span<const uint8_t, 8>(reinterpret_cast<const uint8_t*>(name.data()), 8));
}

}  // namespace cairnmill

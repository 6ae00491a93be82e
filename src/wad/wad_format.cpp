#include "wad/wad_format.h"

#include <algorithm>

#include "platform/text.h"

namespace cairnmill {

namespace {

int32_t Int32At(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int32_t>(Little32(bytes, at));
}
void PutInt32(int32_t value, std::span<uint8_t> bytes, size_t at) {
  PutLittle32(static_cast<uint32_t>(value), bytes, at);
}

}  // namespace

WadHeader DecodeHeader(std::span<const uint8_t, kWadHeaderSize> bytes) {
  WadHeader header;
  std::copy_n(bytes.begin(), 4, header.magic.begin());
  header.lumpCount = Int32At(bytes, 4);
  header.directoryOffset = Int32At(bytes, 8);
  return header;
}

WadHeaderBytes EncodeHeader(const WadHeader& header) {
  WadHeaderBytes bytes{};
  std::copy_n(header.magic.begin(), 4, bytes.begin());
  PutInt32(header.lumpCount, bytes, 4);
  PutInt32(header.directoryOffset, bytes, 8);
  return bytes;
}

WadDirectoryEntry DecodeEntry(std::span<const uint8_t, kWadEntrySize> bytes) {
  WadDirectoryEntry entry;
  entry.lumpOffset = Int32At(bytes, 0);
  entry.lumpSize = Int32At(bytes, 4);
  std::copy_n(bytes.begin() + 8, 8, entry.lumpName.begin());
  return entry;
}

WadEntryBytes EncodeEntry(const WadDirectoryEntry& entry) {
  WadEntryBytes bytes{};
  PutInt32(entry.lumpOffset, bytes, 0);
  PutInt32(entry.lumpSize, bytes, 4);
  std::copy_n(entry.lumpName.begin(), 8, bytes.begin() + 8);
  return bytes;
}

std::optional<std::span<const uint8_t>> EntriesAsStored(
    std::span<const WadDirectoryEntry> entries) {
  if constexpr (std::endian::native == std::endian::little &&
                sizeof(WadDirectoryEntry) == kWadEntrySize &&
                offsetof(WadDirectoryEntry, lumpSize) == 4 &&
                offsetof(WadDirectoryEntry, lumpName) == 8) {
    return std::span(reinterpret_cast<const uint8_t*>(entries.data()), entries.size_bytes());
  } else {
    return std::nullopt;
  }
}

bool IsWadMagic(std::span<const uint8_t, 4> magic) {
  const bool wad = magic[1] == 'W' && magic[2] == 'A' && magic[3] == 'D';
  return wad && (magic[0] == 'I' || magic[0] == 'P');
}

LumpName MakeLumpName(std::string_view text) {
  LumpName name{};
  std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
  return name;
}

std::string CanonicalName(std::string_view raw) {
  return UpperCased(raw.substr(0, raw.find('\0')));
}

std::string PrintableName(const LumpName& name) {
  std::string text;
  for (const char c : name) {
    if (c == '\0') break;
    // Names come from files of any origin; keep control bytes off the user's terminal.
    text += (c >= ' ' && c <= '~') ? c : '?';
  }
  return text;
}

}  // namespace cairnmill

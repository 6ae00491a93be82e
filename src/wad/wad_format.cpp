/*
 * Turns WAD headers and directory entries into their stored bytes and back, and builds a whole
 * PWAD in memory. EncodePwad first gives each lump its offset, then appends header, lumps and
 * directory through one output position. EncodeDirectory hands over the entries' own memory where
 * its layout matches the file's, and otherwise has them encoded block by block; both routes give
 * the same bytes.
 */
#include "wad/wad_format.h"

#include <algorithm>
#include <array>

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

void EncodeDirectory(std::span<const WadDirectoryEntry> entries, const WadBytesSink& sink) {
  if (const auto stored = EntriesAsStored(entries)) {
    sink(*stored);
  } else {
    EncodeEachEntry(entries, sink);
  }
}

void EncodeEachEntry(std::span<const WadDirectoryEntry> entries, const WadBytesSink& sink) {
  // The block holds a whole number of entries, so `used` meets its size exactly and no entry is
  // split between two pieces.
  std::array<uint8_t, 4096 * kWadEntrySize> bytes;
  size_t used = 0;
  for (const WadDirectoryEntry& entry : entries) {
    const WadEntryBytes encoded = EncodeEntry(entry);
    std::copy(encoded.begin(), encoded.end(), bytes.begin() + static_cast<ptrdiff_t>(used));
    used += encoded.size();
    if (used == bytes.size()) {
      sink(bytes);
      used = 0;
    }
  }
  // Sent even when empty: 4096 entries give a full piece and then an empty one, so a sink must
  // accept zero bytes.
  sink(std::span(bytes).first(used));
}

std::optional<std::vector<uint8_t>> EncodePwad(std::span<const MemoryLump> lumps) {
  std::vector<WadDirectoryEntry> directory;
  int64_t position = kWadHeaderSize;
  for (const MemoryLump& lump : lumps) {
    const auto size = static_cast<int64_t>(lump.bytes.size());
    // Subtracting from the limit avoids an overflowing sum; `position` never passes the limit, so
    // the casts to int32_t below lose nothing.
    if (size > kLargestWadOffset - position) return std::nullopt;
    directory.push_back(
        WadDirectoryEntry{static_cast<int32_t>(position), static_cast<int32_t>(size), lump.name});
    position += size;
  }
  // Lumps of 5 and 3 bytes start at 12 and 17, the directory at 20, and the WAD takes 20 + 2 * 16
  // = 52 bytes.
  std::vector<uint8_t> wad(static_cast<size_t>(position) + directory.size() * kWadEntrySize);
  auto at = wad.begin();
  // `at` is held by reference, so the copy of this lambda inside a WadBytesSink moves the same
  // position on.
  const auto put = [&at](std::span<const uint8_t> bytes) {
    at = std::copy(bytes.begin(), bytes.end(), at);
  };
  put(EncodeHeader(WadHeader{kPwadMagic, static_cast<int32_t>(directory.size()),
                             static_cast<int32_t>(position)}));
  for (const MemoryLump& lump : lumps) put(lump.bytes);
  EncodeDirectory(directory, put);
  return wad;
}

// Text past eight characters is dropped, and a name of exactly eight has no closing zero byte.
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

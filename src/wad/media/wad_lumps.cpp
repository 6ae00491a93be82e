/*
 * Loads files into memory for the media code, with the lump size limit checked on whole files, and
 * picks the palette to draw in, falling back to Freedoom's.
 */
#include "wad/media/wad_lumps.h"

#include <algorithm>
#include <string>

namespace cairnmill::media {

namespace {

[[noreturn]] void TooLarge(const std::string& size) {
  throw MediaError("a file of " + size + " bytes is larger than a lump can hold (" +
                   std::to_string(kMaxLumpBytes) + " at most)");
}

// A file whose size is not known beforehand, a block at a time to its end.
Bytes ReadToEnd(const SourceFile& file) {
  constexpr size_t kBlock = size_t{1} << 16;
  constexpr size_t kMost = size_t(kMaxLumpBytes);
  Bytes bytes;
  while (true) {
    const size_t had = bytes.size();
    // Room for one byte past the limit lets an oversized file show itself: with exactly kMost
    // bytes held, the next read asks for one more, and getting it refuses the file.
    bytes.resize(std::min(had + kBlock, kMost + 1));
    const size_t read = file.ReadAt(int64_t(had), std::span<uint8_t>(bytes).subspan(had));
    bytes.resize(had + read);
    if (bytes.size() > kMost) TooLarge("more than " + std::to_string(kMost));
    // A short read does not end the loop, only an empty one does.
    if (read == 0) break;
  }
  bytes.shrink_to_fit();
  return bytes;
}

}  // namespace

Bytes FileData(const std::string& path) {
  const SourceFile file(path);
  if (file.Size() > kMaxLumpBytes) TooLarge(std::to_string(file.Size()));
  if (file.Size() == 0) return ReadToEnd(file);
  Bytes bytes(static_cast<size_t>(file.Size()));
  if (file.ReadAt(0, bytes) != bytes.size()) throw ReadError("the file ended early");
  return bytes;
}

Bytes FileStart(const std::string& path, size_t count) {
  const SourceFile file(path);
  Bytes bytes(count);
  // Cut to what was read, so a file shorter than `count` gives fewer bytes.
  bytes.resize(file.ReadAt(0, bytes));
  return bytes;
}

Palette GamePalette(const std::string& iwadPath, SourceTable& sources) {
  if (iwadPath.empty()) return Palette::Freedoom();
  ScanProgress quiet;
  const std::optional<Bytes> playpal = sources.Open(iwadPath, quiet).ReadLastLump("PLAYPAL");
  if (playpal) {
    // A PLAYPAL that yields no palette falls through to Freedoom's, as a missing one does.
    if (std::optional<Palette> palette = Palette::FromPlaypal(*playpal)) return *palette;
  }
  return Palette::Freedoom();
}

}  // namespace cairnmill::media

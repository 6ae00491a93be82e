#include "wad/media/wad_lumps.h"

namespace cairnmill::media {

Bytes LumpData(const SourceWad& wad, const WadDirectoryEntry& entry) {
  wad.CheckLump(entry);
  Bytes bytes(static_cast<size_t>(entry.lumpSize));
  if (!bytes.empty() && wad.File().ReadAt(entry.lumpOffset, bytes) != bytes.size())
    throw ReadError("the file ended early");
  return bytes;
}

std::optional<Bytes> NamedLump(const SourceLevels& wad, std::string_view name) {
  const WadDirectoryEntry* entry = wad.LastOutsideLevels(name);
  if (entry == nullptr) return std::nullopt;
  return LumpData(wad.Source(), *entry);
}

Bytes FileData(const std::string& path) {
  const SourceFile file(path);
  Bytes bytes(static_cast<size_t>(file.Size()));
  if (!bytes.empty() && file.ReadAt(0, bytes) != bytes.size())
    throw ReadError("the file ended early");
  return bytes;
}

}  // namespace cairnmill::media

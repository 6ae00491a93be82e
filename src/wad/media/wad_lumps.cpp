/*
 * Fetches lumps and files whole into memory, and picks a palette on top of that. A name search
 * yields a directory entry, and the entry's range is checked against the file before its bytes are
 * read. The palette lookup chains these steps and falls back to Freedoom's colours.
 */
#include "wad/media/wad_lumps.h"

#include <algorithm>

namespace cairnmill::media {

Bytes LumpData(const SourceWad& wad, const WadDirectoryEntry& entry) {
  wad.CheckLump(entry);
  Bytes bytes(static_cast<size_t>(entry.lumpSize));
  // An empty lump skips the read and gives an empty vector; a short read throws, so no caller gets
  // a partly filled buffer.
  if (!bytes.empty() && wad.File().ReadAt(entry.lumpOffset, bytes) != bytes.size())
    throw ReadError("the file ended early");
  return bytes;
}

std::optional<Bytes> NamedLump(const SourceLevels& wad, std::string_view name) {
  const WadDirectoryEntry* entry = wad.LastOutsideLevels(name);
  if (entry == nullptr) {
    // No level lump bears the names looked up here (PLAYPAL, TEXTURE1, PNAMES, ...).
    const uint64_t wanted = LookupKey(MakeLumpName(name));
    const std::vector<WadDirectoryEntry>& directory = wad.Directory();
    // Searched from the back so the last duplicate wins: with PLAYPAL at entries 3 and 90, entry
    // 90 is taken.
    const auto found = std::find_if(
        directory.rbegin(), directory.rend(),
        [wanted](const WadDirectoryEntry& e) { return LookupKey(e.lumpName) == wanted; });
    if (found == directory.rend()) return std::nullopt;
    entry = &*found;
  }
  return LumpData(wad.Source(), *entry);
}

Bytes FileData(const std::string& path) {
  const SourceFile file(path);
  Bytes bytes(static_cast<size_t>(file.Size()));
  if (!bytes.empty() && file.ReadAt(0, bytes) != bytes.size())
    throw ReadError("the file ended early");
  return bytes;
}

Palette GamePalette(const std::string& iwadPath, SourceTable& sources) {
  if (iwadPath.empty()) return Palette::Freedoom();
  ScanProgress quiet;
  const std::optional<Bytes> playpal = NamedLump(sources.Open(iwadPath, quiet), "PLAYPAL");
  if (playpal) {
    // A PLAYPAL that gives no palette ends at Freedoom's too, like a missing one.
    if (std::optional<Palette> palette = Palette::FromPlaypal(*playpal)) return *palette;
  }
  return Palette::Freedoom();
}

}  // namespace cairnmill::media

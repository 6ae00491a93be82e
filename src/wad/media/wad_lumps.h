// Whole lumps and whole files as bytes, for the media work: it converts a lump at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wad/media/doom_picture.h"
#include "wad/media/palette.h"
#include "wad/source_levels.h"

namespace cairnmill::media {

// The lump's bytes. Throws WadError (kDamaged) when it does not lie within the file, and
// ReadError.
Bytes LumpData(const SourceWad& wad, const WadDirectoryEntry& entry);

// The last lump of that name outside the levels, or nothing: a lump of map information,
// or any other when `wad` keeps its whole directory (a SourceTable of directories).
std::optional<Bytes> NamedLump(const SourceLevels& wad, std::string_view name);

// The palette pictures are drawn in: the IWAD's PLAYPAL; Freedoom's without an IWAD, or
// for one without a PLAYPAL. Throws WadError.
Palette GamePalette(const std::string& iwadPath, SourceTable& sources);

// The most a lump can hold: its size is a signed 32-bit field of the WAD directory.
inline constexpr int64_t kMaxLumpBytes = INT32_MAX;

// A whole regular file, read once. A file larger than a lump can hold is refused from its
// size before any of it is read (MediaError); a file whose size the system reports as 0
// (as those of /proc) is read to its end, within that limit. Throws ReadError.
Bytes FileData(const std::string& path);
// Up to `count` bytes from the start of a file. Throws ReadError.
Bytes FileStart(const std::string& path, size_t count);

}  // namespace cairnmill::media

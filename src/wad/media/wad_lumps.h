// The game's palette and whole files as bytes, for the media work: it converts a lump at a
// time (a source's lumps are read whole by SourceWad::ReadLump).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "wad/media/doom_picture.h"
#include "wad/media/palette.h"
#include "wad/source_levels.h"

namespace cairnmill::media {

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

// Pictures and flats into the pack: a PNG, GIF or BMP mapped to the pack's palette, or a
// file that already is a Doom picture or a raw flat, taken as it is. And back out.
#pragma once

#include <span>

#include "wad/media/doom_picture.h"
#include "wad/media/image_file.h"
#include "wad/media/palette.h"

namespace cairnmill::media {

inline constexpr int kFlatSide = 64;
inline constexpr size_t kFlatBytes = 64 * 64;

// Each pixel to its nearest palette entry; a pixel of alpha below 128 is transparent.
// The offsets are the image's grAb offsets (none: 0, 0).
IndexedPicture ToIndexed(const RgbaImage& image, ColourMatcher& matcher);
// The picture in the palette's colours, transparent where it has no pixel; its offsets
// go with it (as grAb) when either is not 0.
RgbaImage ToRgba(const IndexedPicture& picture, const Palette& palette);

// The lump of a picture file. Throws MediaError.
Bytes ImportPicture(std::span<const uint8_t> file, ColourMatcher& matcher);
// The lump of a flat file: a 64 x 64 picture (transparency ignored) or 4096 raw bytes.
// Throws MediaError.
Bytes ImportFlat(std::span<const uint8_t> file, ColourMatcher& matcher);

// A flat's 4096 palette indexes as an opaque picture.
IndexedPicture FlatPicture(std::span<const uint8_t> flat);

}  // namespace cairnmill::media

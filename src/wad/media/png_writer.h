// Pictures written as the PNGs a modder edits: paletted (colour type 3, 8 bits), in the
// game's palette order, with a tRNS chunk when the picture has transparent pixels and a
// grAb chunk when it has offsets; each row under one filter (none, as suits indexes).
// Written through libpng.
#pragma once

#include "wad/media/doom_picture.h"
#include "wad/media/palette.h"

namespace cairnmill::media {

// The palette is written up to the last entry the picture needs. Transparent pixels take
// the first entry no opaque pixel uses; a picture that uses all 256 and has transparent
// pixels is written in RGBA (colour type 6) instead. Throws MediaError.
// kFast packs runs of one index only (zlib's run-length strategy): for a large picture
// that is mostly one colour, as the pack's picture is, nearly as small and a third of the
// time. `offsetsAlways`: a grAb chunk even for offsets of 0, 0 (a sprite's file must say
// so, since a sprite without one stands at its bottom centre).
enum class PngPacking { kSmall, kFast };
Bytes EncodePalettedPng(const IndexedPicture& picture, const Palette& palette,
                        PngPacking packing = PngPacking::kSmall, bool offsetsAlways = false);

}  // namespace cairnmill::media

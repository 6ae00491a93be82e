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
Bytes EncodePalettedPng(const IndexedPicture& picture, const Palette& palette);

}  // namespace cairnmill::media

// The readers of each picture format (image_file.h is the way in). Each reads the
// declared size from its header and shows it to `check` before it decodes or allocates
// anything for the pixels, reads only inside the bytes given, and throws MediaError for
// anything damaged, cut short or not of its format: never a partial picture.
#pragma once

#include <span>

#include "wad/media/image_file.h"

namespace cairnmill::media {

RgbaImage ReadPng(std::span<const uint8_t> bytes, const SizeCheck& check);
RgbaImage ReadGif(std::span<const uint8_t> bytes, const SizeCheck& check);
RgbaImage ReadBmp(std::span<const uint8_t> bytes, const SizeCheck& check);

}  // namespace cairnmill::media

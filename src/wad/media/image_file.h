// Pictures in the formats people draw in today: PNG, GIF and BMP read through stb_image,
// and PNG written through stb_image_write. A PNG's grAb chunk (the offsets ZDoom-family
// tools and SLADE keep with a picture) is read and written here.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wad/media/doom_picture.h"

namespace cairnmill::media {

struct Offsets {
  int32_t left = 0;
  int32_t top = 0;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;  // width x height x 4, row by row
  std::optional<Offsets> offsets;
};

// Whether the bytes start as a PNG, GIF or BMP file does.
bool IsImageFile(std::span<const uint8_t> bytes);

// Throws MediaError: a PNG of a colour type or bit depth the format does not define, a
// damaged file, or bytes that are no PNG, GIF or BMP.
RgbaImage DecodeImage(std::span<const uint8_t> bytes);

// A PNG of the image (colour type 6), with a grAb chunk when it has offsets.
Bytes EncodePng(const RgbaImage& image);

}  // namespace cairnmill::media

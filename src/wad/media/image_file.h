// Pictures in the formats people draw in today: PNG read through libpng, GIF through
// giflib, BMP by a reader of its own, and PNG written through stb_image_write. A PNG's
// grAb chunk (the offsets ZDoom-family tools and SLADE keep with a picture) is read and
// written here.
#pragma once

#include <cstdint>
#include <functional>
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

// Shown a picture's width and height as its header declares them, before any pixel is
// decoded; throws MediaError to refuse them.
using SizeCheck = std::function<void(int width, int height)>;

// The largest picture a Doom picture can hold: its width is a 16-bit field, and no pixel
// lies below row 508 (a post starts at row 254 at the latest and is 255 pixels long at
// most).
inline constexpr int kMaxPictureWidth = 32767;
inline constexpr int kMaxPictureHeight = 509;
// Refuses a size larger than that (or of no pixels).
void CheckPictureSize(int width, int height);

// Throws MediaError: a damaged file, one cut short, a size `check` refuses (before any
// pixel is read), or bytes that are no PNG, GIF or BMP. Never a partial picture.
RgbaImage DecodeImage(std::span<const uint8_t> bytes, const SizeCheck& check = CheckPictureSize);

// A PNG of the image (colour type 6), with a grAb chunk when it has offsets.
Bytes EncodePng(const RgbaImage& image);

}  // namespace cairnmill::media

/*
 * Converts between true-colour images, palette-indexed pictures and the bytes of Doom lumps. Both
 * imports first test for an image file: an image is decoded and its pixels matched to the palette
 * through the caller's ColourMatcher, while other bytes are copied unchanged if they already have
 * the lump's form and refused with MediaError if not. ToRgba and FlatPicture lead back from
 * indexes to something viewable. The matcher remembers the colour cells it has met, so sharing one
 * across calls saves work.
 */
#include "wad/media/picture_import.h"

#include <string>

namespace cairnmill::media {

namespace {

constexpr uint8_t kOpaqueFrom = 128;

int16_t OffsetField(int32_t value, const char* which) {
  // Without this test the cast would wrap: 40000 would become -25536.
  if (value < INT16_MIN || value > INT16_MAX) {
    throw MediaError(std::string("the grAb ") + which + " offset " + std::to_string(value) +
                     " does not fit a Doom picture");
  }
  return static_cast<int16_t>(value);
}

Rgb PixelAt(const RgbaImage& image, size_t pixel) {
  return Rgb{image.rgba[4 * pixel], image.rgba[4 * pixel + 1], image.rgba[4 * pixel + 2]};
}

}  // namespace

IndexedPicture ToIndexed(const RgbaImage& image, ColourMatcher& matcher) {
  IndexedPicture picture(image.width, image.height);
  if (image.offsets) {
    picture.leftOffset = OffsetField(image.offsets->left, "left");
    picture.topOffset = OffsetField(image.offsets->top, "top");
  }
  for (size_t pixel = 0; pixel < picture.indexes.size(); ++pixel) {
    if (image.rgba[4 * pixel + 3] < kOpaqueFrom) continue;
    picture.opaque[pixel] = 1;
    picture.indexes[pixel] = matcher.Nearest(PixelAt(image, pixel));
  }
  return picture;
}

RgbaImage ToRgba(const IndexedPicture& picture, const Palette& palette) {
  RgbaImage image{picture.width, picture.height, {}, std::nullopt};
  // The resize fills with zeros, so the pixels skipped below come out as transparent black.
  image.rgba.resize(picture.indexes.size() * 4);
  for (size_t pixel = 0; pixel < picture.indexes.size(); ++pixel) {
    if (!picture.opaque[pixel]) continue;
    const Rgb colour = palette.Colour(picture.indexes[pixel]);
    image.rgba[4 * pixel] = colour.r;
    image.rgba[4 * pixel + 1] = colour.g;
    image.rgba[4 * pixel + 2] = colour.b;
    image.rgba[4 * pixel + 3] = 255;
  }
  if (picture.leftOffset != 0 || picture.topOffset != 0)
    image.offsets = Offsets{picture.leftOffset, picture.topOffset};
  return image;
}

Bytes ImportPicture(std::span<const uint8_t> file, ColourMatcher& matcher) {
  if (!IsImageFile(file)) {
    // The decoding serves only as a test; the file's own bytes are returned, not re-encoded.
    if (DecodeDoomPicture(file)) return Bytes(file.begin(), file.end());
    throw MediaError("not a PNG, GIF, BMP or Doom picture");
  }
  return EncodeDoomPicture(ToIndexed(DecodeImage(file), matcher));
}

Bytes ImportFlat(std::span<const uint8_t> file, ColourMatcher& matcher) {
  if (!IsImageFile(file)) {
    if (file.size() == kFlatBytes) return Bytes(file.begin(), file.end());
    throw MediaError("not a PNG, GIF or BMP picture, nor a raw flat of 4096 bytes");
  }
  // The loop below reads 4096 pixels whatever the image holds, so other sizes must be refused
  // here.
  const RgbaImage image = DecodeImage(file, [](int width, int height) {
    if (width != kFlatSide || height != kFlatSide) {
      throw MediaError("a flat is 64 x 64 pixels; this picture is " + std::to_string(width) +
                       " x " + std::to_string(height));
    }
  });
  Bytes flat(kFlatBytes);
  for (size_t pixel = 0; pixel < kFlatBytes; ++pixel)
    flat[pixel] = matcher.Nearest(PixelAt(image, pixel));
  return flat;
}

IndexedPicture FlatPicture(std::span<const uint8_t> flat) {
  IndexedPicture picture(kFlatSide, kFlatSide);
  // A short flat leaves the remaining pixels unset; bytes past 4096 are ignored.
  for (size_t pixel = 0; pixel < kFlatBytes && pixel < flat.size(); ++pixel) {
    picture.indexes[pixel] = flat[pixel];
    picture.opaque[pixel] = 1;
  }
  return picture;
}

}  // namespace cairnmill::media

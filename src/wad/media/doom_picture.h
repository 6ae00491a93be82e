// The Doom picture format (patches, sprites, menu and title pictures): a header of width,
// height and offsets, one offset per column, and each column as posts of opaque pixels
// (top row, length, a pad byte, the palette indexes, a pad byte), ended by 255.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wad/wad_error.h"

namespace cairnmill::media {

using Bytes = std::vector<uint8_t>;

// A picture or sound that cannot be converted or read (kBadMedia, about no one file); the
// message says why in a few words.
struct MediaError : WadError {
  explicit MediaError(const std::string& reason) : WadError(WadErrorKind::kBadMedia, "", reason) {}
};

// A picture as palette indexes, row by row; a pixel that is not opaque is left out of the
// posts (its index is then 0).
struct IndexedPicture {
  int width = 0;
  int height = 0;
  int16_t leftOffset = 0;
  int16_t topOffset = 0;
  std::vector<uint8_t> indexes;  // width x height
  std::vector<uint8_t> opaque;   // width x height, 1 or 0

  IndexedPicture() = default;
  IndexedPicture(int w, int h)
      : width(w), height(h), indexes(size_t(w) * size_t(h)), opaque(size_t(w) * size_t(h)) {}
  size_t At(int x, int y) const { return size_t(y) * size_t(width) + size_t(x); }
};

// Posts are cut after 128 pixels, and the pad bytes repeat the post's first and last
// pixel, as DeuTex writes them. Throws MediaError for a picture wider or taller than the
// format holds (a post cannot start below row 254).
Bytes EncodeDoomPicture(const IndexedPicture& picture);

// The picture the bytes hold, or nothing when they are not a sound Doom picture (every
// column inside the lump, every post inside its column's bounds).
std::optional<IndexedPicture> DecodeDoomPicture(std::span<const uint8_t> bytes);

}  // namespace cairnmill::media

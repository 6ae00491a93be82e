/*
 * Converts pictures between rows of palette indexes with an opaque mask and the Doom picture lump,
 * which stores each column as runs of opaque pixels called posts. Encoding writes the header,
 * leaves room for a table of column offsets and fills it in as the columns are appended. Decoding
 * follows that table and checks each post before copying it. A picture that cannot be encoded
 * throws MediaError, while a lump that cannot be decoded gives nothing.
 */
#include "wad/media/doom_picture.h"

namespace cairnmill::media {

namespace {

constexpr int kMaxPostLength = 128;
constexpr int kLastTopRow = 254;  // 255 ends a column
// The largest row a post can start at.
constexpr int kMaxSide = 32767;
constexpr uint8_t kColumnEnd = 255;

// Low byte first, with negatives in two's complement: -5 becomes FB FF, which Int16At reads back
// as -5.
void AppendInt16(Bytes& out, int value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Overwrites four bytes that must already exist; it does not grow the buffer.
void PutInt32(Bytes& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + size_t(i)] = static_cast<uint8_t>(value >> (8 * i));
}

int Int16At(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
}

uint32_t Uint32At(std::span<const uint8_t> bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[at + size_t(i)];
  return value;
}

// Needs a length of at least 1. A post takes length + 4 bytes: its top, its length, the first
// pixel once more as padding, the pixels, and the last pixel again. The row limit applies to the
// top alone, so a solid column of 300 rows, split at 0, 128 and 256, throws at 256.
void AppendPost(const IndexedPicture& picture, int x, int top, int length, Bytes& out) {
  if (top > kLastTopRow) {
    throw MediaError("a column has pixels below row " + std::to_string(kLastTopRow) +
                     ", more than a Doom picture holds");
  }
  out.push_back(static_cast<uint8_t>(top));
  out.push_back(static_cast<uint8_t>(length));
  out.push_back(picture.indexes[picture.At(x, top)]);
  for (int y = top; y < top + length; ++y) out.push_back(picture.indexes[picture.At(x, y)]);
  out.push_back(picture.indexes[picture.At(x, top + length - 1)]);
}

void AppendColumn(const IndexedPicture& picture, int x, Bytes& out) {
  int y = 0;
  while (y < picture.height) {
    if (!picture.opaque[picture.At(x, y)]) {
      ++y;
      continue;
    }
    // Opaque rows 10 to 209 become a post of 128 at row 10 and one of 72 at row 138.
    int end = y;
    while (end < picture.height && end - y < kMaxPostLength && picture.opaque[picture.At(x, end)])
      ++end;
    AppendPost(picture, x, y, end - y, out);
    y = end;
  }
  // Written for a fully transparent column too, which is then this one byte.
  out.push_back(kColumnEnd);
}

// The posts of one column, or false when they leave the lump or the picture.
bool DecodeColumn(std::span<const uint8_t> bytes, size_t at, int x, IndexedPicture& picture) {
  while (true) {
    if (at >= bytes.size()) return false;
    const int top = bytes[at];
    if (top == kColumnEnd) return true;
    if (at + 2 > bytes.size()) return false;
    const int length = bytes[at + 1];
    // The 4 covers top, length and both padding bytes, so a post whose last padding byte is cut
    // off is refused.
    if (at + 4 + size_t(length) > bytes.size() || top + length > picture.height) return false;
    for (int i = 0; i < length; ++i) {
      const size_t pixel = picture.At(x, top + i);
      picture.indexes[pixel] = bytes[at + 3 + size_t(i)];
      picture.opaque[pixel] = 1;
    }
    // Even a post of length 0 moves on by 4 bytes, so the loop ends on any input.
    at += 4 + size_t(length);
  }
}

}  // namespace

Bytes EncodeDoomPicture(const IndexedPicture& picture) {
  if (picture.width < 1 || picture.height < 1 || picture.width > kMaxSide ||
      picture.height > kMaxSide) {
    throw MediaError("a picture of " + std::to_string(picture.width) + " x " +
                     std::to_string(picture.height) + " pixels cannot be a Doom picture");
  }
  Bytes out;
  AppendInt16(out, picture.width);
  AppendInt16(out, picture.height);
  AppendInt16(out, picture.leftOffset);
  AppendInt16(out, picture.topOffset);
  const size_t columnTable = out.size();
  out.resize(out.size() + 4 * size_t(picture.width));
  for (int x = 0; x < picture.width; ++x) {
    // The lump starts at byte 0 of the buffer, so its size now is this column's offset. At width 2
    // the first column is at 8 + 8 = 16; if that holds one post of 5 pixels, it takes 9 + 1 bytes
    // and the next starts at 26.
    PutInt32(out, columnTable + 4 * size_t(x), static_cast<uint32_t>(out.size()));
    AppendColumn(picture, x, out);
  }
  return out;
}

std::optional<IndexedPicture> DecodeDoomPicture(std::span<const uint8_t> bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const int width = Int16At(bytes, 0);
  const int height = Int16At(bytes, 2);
  // The whole offset table must be there before the loop below reads from it.
  if (width < 1 || height < 1 || 8 + 4 * size_t(width) > bytes.size()) return std::nullopt;
  IndexedPicture picture(width, height);
  picture.leftOffset = static_cast<int16_t>(Int16At(bytes, 4));
  picture.topOffset = static_cast<int16_t>(Int16At(bytes, 6));
  for (int x = 0; x < width; ++x) {
    const uint32_t column = Uint32At(bytes, 8 + 4 * size_t(x));
    // A column may not point into the header or the table; an offset past the end is caught by
    // DecodeColumn.
    if (column < 8 + 4 * size_t(width) || !DecodeColumn(bytes, column, x, picture))
      return std::nullopt;
  }
  return picture;
}

}  // namespace cairnmill::media

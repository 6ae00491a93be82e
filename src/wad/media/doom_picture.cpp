/*
 * Turns a palette picture into the column and post layout of a Doom lump and back. Encoding
 * reserves the header and the column table, then appends the columns one by one, noting in the
 * table where each starts. Decoding follows those offsets and marks the pixels the posts cover as
 * opaque. An encoder that meets a picture it cannot express throws, while the decoder returns
 * nothing for bytes that do not hold together.
 */
#include "wad/media/doom_picture.h"

#include "wad/wad_format.h"

namespace cairnmill::media {

namespace {

constexpr int kMaxPostLength = 128;
constexpr int kLastTopRow = 254;  // 255 ends a column
// The largest value of a signed 16-bit field, which is how DecodeDoomPicture reads the sides back.
constexpr int kMaxSide = 32767;
constexpr uint8_t kColumnEnd = 255;

// The header's four 16-bit fields and the column table's 32-bit offsets.
constexpr size_t kHeaderSize = 8;

int Int16At(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int16_t>(Little16(bytes, at));
}

// Needs a length from 1 to 128, as AppendColumn gives it: the last pad byte reads the row top +
// length - 1.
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

// A run of 200 opaque pixels from row 0 becomes two posts, 128 pixels at row 0 and 72 at row 128.
// A column without opaque pixels is the end byte alone.
void AppendColumn(const IndexedPicture& picture, int x, Bytes& out) {
  int y = 0;
  while (y < picture.height) {
    if (!picture.opaque[picture.At(x, y)]) {
      ++y;
      continue;
    }
    int end = y;
    while (end < picture.height && end - y < kMaxPostLength && picture.opaque[picture.At(x, end)])
      ++end;
    AppendPost(picture, x, y, end - y, out);
    y = end;
  }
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
    // The 4 counts top, length and both pad bytes, so the closing pad must lie inside the lump
    // too.
    if (at + 4 + size_t(length) > bytes.size() || top + length > picture.height) return false;
    for (int i = 0; i < length; ++i) {
      const size_t pixel = picture.At(x, top + i);
      picture.indexes[pixel] = bytes[at + 3 + size_t(i)];
      picture.opaque[pixel] = 1;
    }
    // Each post moves on by at least 4 bytes, even one of length 0, so the loop ends. A post at
    // byte 100 with 5 pixels has them at 103 to 107 and its pad at 108; the next starts at 109.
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
  Bytes out(kHeaderSize + 4 * size_t(picture.width));
  PutLittle16(static_cast<uint16_t>(picture.width), out, 0);
  PutLittle16(static_cast<uint16_t>(picture.height), out, 2);
  PutLittle16(static_cast<uint16_t>(picture.leftOffset), out, 4);
  PutLittle16(static_cast<uint16_t>(picture.topOffset), out, 6);
  for (int x = 0; x < picture.width; ++x) {
    // Has to come before AppendColumn, while the lump's size is still the place where this column
    // will start. With a width of 2 the first column starts at 8 + 8 = 16.
    PutLittle32(static_cast<uint32_t>(out.size()), out, kHeaderSize + 4 * size_t(x));
    AppendColumn(picture, x, out);
  }
  return out;
}

std::optional<IndexedPicture> DecodeDoomPicture(std::span<const uint8_t> bytes) {
  if (bytes.size() < kHeaderSize) return std::nullopt;
  const int width = Int16At(bytes, 0);
  const int height = Int16At(bytes, 2);
  const size_t columnsEnd = kHeaderSize + 4 * size_t(width);
  // A negative width makes columnsEnd wrap, but the width is tested first and such a lump is
  // refused.
  if (width < 1 || height < 1 || columnsEnd > bytes.size()) return std::nullopt;
  IndexedPicture picture(width, height);
  picture.leftOffset = static_cast<int16_t>(Int16At(bytes, 4));
  picture.topOffset = static_cast<int16_t>(Int16At(bytes, 6));
  for (int x = 0; x < width; ++x) {
    const uint32_t column = Little32(bytes, kHeaderSize + 4 * size_t(x));
    // An offset below columnsEnd would point into the header or the table itself. Pixels decoded
    // before a failure are dropped with the picture.
    if (column < columnsEnd || !DecodeColumn(bytes, column, x, picture)) return std::nullopt;
  }
  return picture;
}

}  // namespace cairnmill::media

// BMP, read here: the Windows and OS/2 headers (12, 40, 52, 56, 108 and 124 bytes), 1, 4
// and 8 bits a pixel through a colour table, 16, 24 and 32 bits as BGR or through bit
// masks, rows bottom-up or top-down. The header is held against the file's size before a
// pixel is read: a table or rows that would reach past its end are refused, as is what
// the format does not define. Run-length compressed files are not read.
#include <bit>
#include <string>
#include <vector>

#include "wad/media/image_readers.h"
#include "wad/wad_format.h"

namespace cairnmill::media {

namespace {

constexpr size_t kFileHeader = 14;
constexpr uint32_t kPlainPixels = 0;  // BI_RGB
constexpr uint32_t kRle8 = 1;
constexpr uint32_t kRle4 = 2;
constexpr uint32_t kBitMasks = 3;       // BI_BITFIELDS
constexpr uint32_t kBitMasksAlpha = 6;  // BI_ALPHABITFIELDS

[[noreturn]] void Damaged(const std::string& why) {
  throw MediaError("damaged BMP: " + why);
}

// Both getters go through Need before they touch the bytes, so a header field that would lie past
// the end of the file throws MediaError instead of being read.
class Bytes16And32 {
 public:
  explicit Bytes16And32(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint32_t U16(size_t at) const {
    Need(at, 2);
    return Little16(bytes_, at);
  }
  uint32_t U32(size_t at) const {
    Need(at, 4);
    return Little32(bytes_, at);
  }
  // Subtracts rather than adds, so that a huge `at` cannot wrap around; the first test keeps size
  // - at from going below zero. A field that ends exactly at the last byte passes.
  void Need(size_t at, size_t count) const {
    if (at > bytes_.size() || count > bytes_.size() - at) Damaged("the file is cut short");
  }

 private:
  std::span<const uint8_t> bytes_;
};

// One colour of a pixel by its mask: the bits under it, scaled to 0-255.
class Channel {
 public:
  Channel() = default;
  explicit Channel(uint32_t mask) : mask_(mask) {
    if (mask == 0) return;
    shift_ = std::countr_zero(mask);
    bits_ = std::popcount(mask);
    // Leading zeros, set bits and trailing zeros add up to 32 only when the set bits are one
    // unbroken run: 0x03E0 gives 22 + 5 + 5, while 0x0500 gives 21 + 2 + 8 = 31 and is refused.
    if (std::countl_zero(mask) + bits_ + shift_ != 32) Damaged("a colour's bit mask has gaps");
  }
  bool Present() const { return mask_ != 0; }
  // Needs a channel that is Present: without bits `top` would be 0, and the last line divides by
  // it. A channel of 8 bits or more keeps its highest 8; a narrower one is scaled with rounding,
  // so of 5 bits 31 gives 255 and 16 gives (4080 + 15) / 31 = 132.
  uint8_t Of(uint32_t pixel) const {
    const uint32_t value = (pixel & mask_) >> shift_;
    if (bits_ >= 8) return static_cast<uint8_t>(value >> (bits_ - 8));
    const uint32_t top = (uint32_t{1} << bits_) - 1;
    return static_cast<uint8_t>((value * 255 + top / 2) / top);
  }

 private:
  uint32_t mask_ = 0;
  int shift_ = 0;
  int bits_ = 0;
};

// What the headers say of the file, filled in stages: ReadLayout sets size, depth and positions,
// ReadMasks the channels, ReadTable the final number of colours.
struct Layout {
  int width = 0;
  int height = 0;
  bool topDown = false;
  int depth = 0;
  uint32_t compression = kPlainPixels;
  size_t tableAt = 0;
  size_t tableEntry = 4;  // bytes a colour of the table: 3 in the OS/2 1.x header
  // 0 in the header stands for a full table; ReadTable then puts the real count here, and ReadBmp
  // holds each index against it.
  size_t colours = 0;
  size_t pixelsAt = 0;
  Channel red, green, blue, alpha;
};

Layout ReadLayout(const Bytes16And32& in, const SizeCheck& check) {
  Layout layout;
  const uint32_t header = in.U32(kFileHeader);
  layout.pixelsAt = in.U32(10);
  // 64 bits wide because -2147483648 has no positive counterpart in 32 bits: it is negated to
  // 2147483648 here and then refused as larger than INT32_MAX.
  int64_t height = 0;
  if (header == 12) {
    layout.width = int(in.U16(18));
    height = in.U16(20);
    layout.depth = int(in.U16(24));
    layout.tableEntry = 3;
  } else if (header == 40 || header == 52 || header == 56 || header == 108 || header == 124) {
    layout.width = static_cast<int32_t>(in.U32(18));
    height = static_cast<int32_t>(in.U32(22));
    layout.depth = int(in.U16(28));
    layout.compression = in.U32(30);
    layout.colours = in.U32(46);
  } else {
    Damaged("a header of " + std::to_string(header) + " bytes is of no BMP version");
  }
  layout.topDown = height < 0;
  height = height < 0 ? -height : height;
  if (layout.width < 1 || height < 1 || height > INT32_MAX) Damaged("the picture has no pixels");
  layout.height = int(height);
  check(layout.width, layout.height);
  layout.tableAt = kFileHeader + header;
  if (layout.compression == kRle8 || layout.compression == kRle4)
    throw MediaError("run-length compressed BMP is not read: save it uncompressed");
  return layout;
}

// Plain 24-bit and 32-bit files leave the channels absent, and ReadBmp takes the absent red of a
// 32-bit file as the sign that its pixels are plain BGR bytes. Plain 16-bit files get 5 bits a
// colour, the top bit unused.
void ReadMasks(const Bytes16And32& in, uint32_t header, Layout& layout) {
  if (layout.compression == kBitMasks || layout.compression == kBitMasksAlpha) {
    if (layout.depth != 16 && layout.depth != 32) Damaged("bit masks for a depth without them");
    // In the 40-byte header the masks follow it; the later headers hold them.
    const size_t at = kFileHeader + 40;
    layout.red = Channel(in.U32(at));
    layout.green = Channel(in.U32(at + 4));
    layout.blue = Channel(in.U32(at + 8));
    const bool alphaMask = header >= 56 || layout.compression == kBitMasksAlpha;
    // A mask of 0 is allowed here, unlike for the three colours: alpha then counts as absent and
    // the pixels come out opaque.
    if (alphaMask) layout.alpha = Channel(in.U32(at + 12));
    if (header == 40) layout.tableAt += alphaMask ? 16 : 12;
    if (!layout.red.Present() || !layout.green.Present() || !layout.blue.Present())
      Damaged("a colour has no bits");
  } else if (layout.compression != kPlainPixels) {
    Damaged("compression " + std::to_string(layout.compression) + " is of no BMP version");
  } else if (layout.depth == 16) {
    layout.red = Channel(0x7C00);
    layout.green = Channel(0x03E0);
    layout.blue = Channel(0x001F);
  }
}

// Needs a depth of 8 or less, which ReadBmp sees to. With at most 256 colours of 4 bytes the size
// stays within 1024 bytes, so the product cannot overflow.
std::vector<uint8_t> ReadTable(std::span<const uint8_t> bytes, Layout& layout) {
  const size_t most = size_t{1} << layout.depth;
  if (layout.colours == 0) layout.colours = most;
  if (layout.colours > most) Damaged("a colour table larger than its depth can index");
  const size_t size = layout.colours * layout.tableEntry;
  if (layout.tableAt > bytes.size() || size > bytes.size() - layout.tableAt)
    Damaged("the colour table reaches past the end of the file");
  return {bytes.begin() + ptrdiff_t(layout.tableAt),
          bytes.begin() + ptrdiff_t(layout.tableAt + size)};
}

// Starts at the last byte, the most significant: the bytes 1F 7C give 0x7C1F, which under the
// 16-bit default masks is full red, no green and full blue.
uint32_t LittleEndian(const uint8_t* at, int count) {
  uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | at[i];
  return value;
}

}  // namespace

RgbaImage ReadBmp(std::span<const uint8_t> bytes, const SizeCheck& check) {
  const Bytes16And32 in(bytes);
  Layout layout = ReadLayout(in, check);
  const int depth = layout.depth;
  // Tested before the masks and the table are read, since ReadTable shifts by the depth and the
  // pixel loop relies on it being one of these six.
  if (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32)
    Damaged(std::to_string(depth) + " bits a pixel is of no BMP version");
  ReadMasks(in, in.U32(kFileHeader), layout);
  std::vector<uint8_t> table;
  if (depth <= 8) table = ReadTable(bytes, layout);
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32
  // * 4 gives 12 bytes for 9 of colour.
  const size_t stride = (size_t(layout.width) * size_t(depth) + 31) / 32 * 4;
  const size_t rows = stride * size_t(layout.height);
  if (layout.pixelsAt > bytes.size() || rows > bytes.size() - layout.pixelsAt) {
    Damaged("the file is cut short: its " + std::to_string(layout.width) + " x " +
            std::to_string(layout.height) + " pixels need " + std::to_string(rows) +
            " bytes from byte " + std::to_string(layout.pixelsAt) + ", and it holds " +
            std::to_string(bytes.size()));
  }
  RgbaImage image{layout.width, layout.height, {}, std::nullopt};
  image.rgba.resize(size_t(layout.width) * size_t(layout.height) * 4);
  for (int y = 0; y < layout.height; ++y) {
    // The image is filled from the top down, so in a bottom-up file of 3 rows the first row out is
    // file row 2.
    const int fileRow = layout.topDown ? y : layout.height - 1 - y;
    const uint8_t* row = bytes.data() + layout.pixelsAt + size_t(fileRow) * stride;
    uint8_t* out = &image.rgba[size_t(y) * size_t(layout.width) * 4];
    for (int x = 0; x < layout.width; ++x, out += 4) {
      if (depth <= 8) {
        const size_t bit = size_t(x) * size_t(depth);
        // The leftmost pixel sits in a byte's highest bits. At 4 bits, x = 2 starts at bit 8 and
        // takes byte 1 shifted by 4; x = 3 starts at bit 12 and takes the same byte shifted by 0.
        const unsigned index = (row[bit / 8] >> (8 - depth - int(bit % 8))) & ((1u << depth) - 1);
        // The table may hold fewer colours than the depth can index, 3 of 16 for instance; without
        // this test the lookup would run past the end of `table`.
        if (index >= layout.colours)
          Damaged("a pixel's colour " + std::to_string(index) + " is not in its table");
        const uint8_t* colour = &table[index * layout.tableEntry];
        out[0] = colour[2], out[1] = colour[1], out[2] = colour[0], out[3] = 255;
      } else if (depth == 24 || (depth == 32 && !layout.red.Present())) {
        const uint8_t* pixel = row + size_t(x) * size_t(depth / 8);
        out[0] = pixel[2], out[1] = pixel[1], out[2] = pixel[0], out[3] = 255;
      } else {
        const uint32_t pixel = LittleEndian(row + size_t(x) * size_t(depth / 8), depth / 8);
        out[0] = layout.red.Of(pixel);
        out[1] = layout.green.Of(pixel);
        out[2] = layout.blue.Of(pixel);
        out[3] = layout.alpha.Present() ? layout.alpha.Of(pixel) : 255;
      }
    }
  }
  return image;
}

}  // namespace cairnmill::media

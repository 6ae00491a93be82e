/*
 * Recognises a picture by its first bytes, hands it to the reader of its format, and writes images
 * out as PNG. The size check travels with the bytes to the reader, which applies it to the
 * declared size. On the way out stb_image_write delivers the PNG through a callback, and when the
 * image has offsets the result is split after its first chunk to let a grAb chunk in.
 */
#include "wad/media/image_file.h"

#include <stb_image_write.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "wad/media/image_readers.h"

namespace cairnmill::media {

namespace {

constexpr std::array<uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

bool StartsWith(std::span<const uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

bool IsPng(std::span<const uint8_t> bytes) {
  return bytes.size() >= kPngSignature.size() &&
         std::equal(kPngSignature.begin(), kPngSignature.end(), bytes.begin());
}

// PNG stores its numbers with the highest byte first: 25 is written as 00 00 00 19.
void AppendBigEndian32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The CRC of PNG chunks (ISO 3309, as the PNG standard gives it).
uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    // The bracket is all ones when the lowest bit is set and 0 otherwise, so the polynomial is
    // applied without a branch. Its bits are in reversed order, which is why the shift goes right.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

void AppendChunk(Bytes& out, std::string_view type, std::span<const uint8_t> data) {
  AppendBigEndian32(out, static_cast<uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts from here.
  const size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  AppendBigEndian32(out, Crc32(std::span<const uint8_t>(out).subspan(typeAt)));
}

// The callback for stb_image_write: `context` is the Bytes that EncodePng passed in. Appending
// keeps it correct however many pieces the data comes in.
void AppendWritten(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

}  // namespace

bool IsImageFile(std::span<const uint8_t> bytes) {
  return IsPng(bytes) || StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a") ||
         StartsWith(bytes, "BM");
}

void CheckPictureSize(int width, int height) {
  if (width < 1 || height < 1) throw MediaError("the picture has no pixels");
  if (width > kMaxPictureWidth || height > kMaxPictureHeight) {
    throw MediaError("a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                     " pixels is larger than a Doom picture can be (" +
                     std::to_string(kMaxPictureWidth) + " x " + std::to_string(kMaxPictureHeight) +
                     " at most)");
  }
}

// Tests the same signatures as IsImageFile, so a format added to one has to be added to the other.
RgbaImage DecodeImage(std::span<const uint8_t> bytes, const SizeCheck& check) {
  if (IsPng(bytes)) return ReadPng(bytes, check);
  if (StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a")) return ReadGif(bytes, check);
  if (StartsWith(bytes, "BM")) return ReadBmp(bytes, check);
  throw MediaError("not a PNG, GIF or BMP picture");
}

Bytes EncodePng(const RgbaImage& image) {
  Bytes written;
  if (stbi_write_png_to_func(AppendWritten, &written, image.width, image.height, 4,
                             image.rgba.data(), image.width * 4) == 0) {
    throw MediaError("cannot encode the picture as PNG");
  }
  if (!image.offsets) return written;
  // grAb goes right after IHDR (signature 8 bytes, IHDR chunk 25 bytes).
  constexpr size_t kAfterHeader = 8 + 25;
  // The 25 bytes of IHDR are 4 of length, 4 of type, 13 of data and 4 of checksum. The chunk goes
  // in between as a whole, so the checksums already written stay valid.
  Bytes out(written.begin(), written.begin() + kAfterHeader);
  Bytes grab;
  // Negative offsets are kept in two's complement: -1 is written as FF FF FF FF.
  AppendBigEndian32(grab, static_cast<uint32_t>(image.offsets->left));
  AppendBigEndian32(grab, static_cast<uint32_t>(image.offsets->top));
  AppendChunk(out, "grAb", grab);
  out.insert(out.end(), written.begin() + kAfterHeader, written.end());
  return out;
}

}  // namespace cairnmill::media

/*
 * Recognises picture files by their first bytes, turns them into four-channel pixels and writes
 * such pixels as PNG. DecodeImage tests the magic first, walks a PNG's chunks for what stb_image
 * does not report, and then lets stb_image decode the same bytes. EncodePng goes the other way:
 * stb_image_write fills a buffer through a callback, and a grAb chunk is spliced in when the image
 * has offsets. The helpers share no state, and failures leave as MediaError.
 */
#include "wad/media/image_file.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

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

// The caller must make sure that four bytes exist at `at`. The bytes are widened before they are
// shifted, so a high first byte cannot land in a signed int's sign bit; 00 00 01 02 reads as 258.
uint32_t BigEndian32(std::span<const uint8_t> bytes, size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) |
         (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

void AppendBigEndian32(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The CRC of PNG chunks (ISO 3309, as the PNG specification gives it).
uint32_t Crc32(std::span<const uint8_t> bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const uint8_t byte : bytes) {
    crc ^= byte;
    // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return crc ^ 0xFFFFFFFFu;
}

// The bit depths the PNG specification allows for each colour type.
bool PngDepthAllowed(int colourType, int depth) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

// Looks at the chunks stb_image passes over: the header's colour type, and grAb.
std::optional<Offsets> CheckPngChunks(std::span<const uint8_t> bytes) {
  std::optional<Offsets> offsets;
  size_t at = kPngSignature.size();
  // A chunk is 12 bytes besides its data: length, type and CRC, four each. This condition covers
  // the reads of length and type; the check on `length` below covers the data.
  while (at + 12 <= bytes.size()) {
    const uint32_t length = BigEndian32(bytes, at);
    const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
    if (at + 12 + size_t{length} > bytes.size())
      throw MediaError("damaged PNG: a chunk is cut off");
    const size_t data = at + 8;
    if (type == "IHDR" && length >= 13) {
      const int depth = bytes[data + 8];
      const int colourType = bytes[data + 9];
      if (!PngDepthAllowed(colourType, depth)) {
        throw MediaError("unsupported PNG colour type " + std::to_string(colourType) +
                         " with bit depth " + std::to_string(depth));
      }
    } else if (type == "grAb" && length == 8) {
      // The cast keeps negative offsets: FF FF FF FB becomes -5.
      offsets = Offsets{static_cast<int32_t>(BigEndian32(bytes, data)),
                        static_cast<int32_t>(BigEndian32(bytes, data + 4))};
    } else if (type == "IEND") {
      break;
    }
    at += 12 + size_t{length};
  }
  return offsets;
}

void AppendChunk(Bytes& out, std::string_view type, std::span<const uint8_t> data) {
  AppendBigEndian32(out, static_cast<uint32_t>(data.size()));
  // The CRC covers the type and the data but not the length, so its span starts here.
  const size_t typeAt = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  AppendBigEndian32(out, Crc32(std::span<const uint8_t>(out).subspan(typeAt)));
}

void AppendWritten(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  const auto* bytes = static_cast<const uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

const char* FormatName(std::span<const uint8_t> bytes) {
  if (IsPng(bytes)) return "PNG";
  return StartsWith(bytes, "GIF") ? "GIF" : "BMP";
}

}  // namespace

bool IsImageFile(std::span<const uint8_t> bytes) {
  return IsPng(bytes) || StartsWith(bytes, "GIF87a") || StartsWith(bytes, "GIF89a") ||
         StartsWith(bytes, "BM");
}

RgbaImage DecodeImage(std::span<const uint8_t> bytes) {
  if (!IsImageFile(bytes)) throw MediaError("not a PNG, GIF or BMP picture");
  RgbaImage image;
  // Runs before the decoder, so a colour type or depth outside the format is reported as such and
  // not as general damage.
  if (IsPng(bytes)) image.offsets = CheckPngChunks(bytes);
  int channels = 0;
  // Asking for 4 channels makes stb_image expand the pixels to RGBA whatever the file holds; the
  // unique_ptr frees its buffer even if the copy below throws.
  const std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &image.width,
                            &image.height, &channels, 4),
      stbi_image_free);
  if (!pixels) {
    throw MediaError("damaged " + std::string(FormatName(bytes)) + ": " + stbi_failure_reason());
  }
  image.rgba.assign(pixels.get(), pixels.get() + size_t(image.width) * size_t(image.height) * 4);
  return image;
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
  // IHDR has 13 data bytes, 25 with length, type and CRC, so bytes 0 to 32 are copied first, then
  // the 20-byte grAb chunk, then the rest.
  Bytes out(written.begin(), written.begin() + kAfterHeader);
  Bytes grab;
  AppendBigEndian32(grab, static_cast<uint32_t>(image.offsets->left));
  AppendBigEndian32(grab, static_cast<uint32_t>(image.offsets->top));
  AppendChunk(out, "grAb", grab);
  out.insert(out.end(), written.begin() + kAfterHeader, written.end());
  return out;
}

}  // namespace cairnmill::media

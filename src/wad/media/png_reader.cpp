// PNG through libpng, as strict as it can be made: every chunk's CRC and the zlib
// stream's checksum checked, benign errors taken as errors, the chunks a Doom picture has
// no use for passed over unread (their CRCs still checked), and grAb kept through the
// unknown-chunk interface. libpng reports errors by longjmp, so everything between the
// setjmp and libpng's return lives in plain structures the caller owns.
#include <csetjmp>
#include <cstring>
#include <string>
#include <vector>

#include "wad/media/image_readers.h"
#include "wad/media/media_libraries.h"

namespace cairnmill::media {

namespace {

constexpr png_byte kGrabName[] = {'g', 'r', 'A', 'b', '\0'};
// No chunk a picture needs comes near this; a larger one is refused, not allocated.
constexpr png_alloc_size_t kChunkLimit = png_alloc_size_t{1} << 20;

struct PngRun {
  std::span<const uint8_t> bytes;
  size_t position = 0;
  char error[200] = {};
  char warning[200] = {};  // the last one: libpng often warns of the cause before its error
  png_structp reader = nullptr;
  png_infop info = nullptr;
};

void ReadBytes(png_structp reader, png_bytep out, size_t count) {
  const PngLibrary& png = PngLibrary::Get();
  auto* run = static_cast<PngRun*>(png.png_get_io_ptr(reader));
  if (count > run->bytes.size() - run->position) png.png_error(reader, "the file is cut short");
  std::memcpy(out, run->bytes.data() + run->position, count);
  run->position += count;
}

void Failed(png_structp reader, png_const_charp message) {
  const PngLibrary& png = PngLibrary::Get();
  auto* run = static_cast<PngRun*>(png.png_get_error_ptr(reader));
  std::strncpy(run->error, message, sizeof run->error - 1);
  png.png_longjmp(reader, 1);
}

void Warned(png_structp reader, png_const_charp message) {
  auto* run = static_cast<PngRun*>(PngLibrary::Get().png_get_error_ptr(reader));
  std::strncpy(run->warning, message, sizeof run->warning - 1);
}

// The header up to the first pixel data: false on a libpng error (run.error says it).
bool ReadHeader(PngRun& run) {
  const PngLibrary& png = PngLibrary::Get();
  if (setjmp(*png.png_set_longjmp_fn(run.reader, longjmp, sizeof(jmp_buf)))) return false;
  png.png_set_read_fn(run.reader, &run, ReadBytes);
  png.png_set_crc_action(run.reader, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png.png_set_benign_errors(run.reader, 0);
  png.png_set_chunk_malloc_max(run.reader, kChunkLimit);
  // Every ancillary chunk but tRNS passed over, then grAb kept.
  png.png_set_keep_unknown_chunks(run.reader, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png.png_set_keep_unknown_chunks(run.reader, PNG_HANDLE_CHUNK_ALWAYS, kGrabName, 1);
  png.png_read_info(run.reader, run.info);
  return true;
}

// Every row as 8-bit RGBA, then the rest of the file up to IEND: false on a libpng error.
bool ReadPixels(PngRun& run, png_bytepp rows) {
  const PngLibrary& png = PngLibrary::Get();
  if (setjmp(*png.png_set_longjmp_fn(run.reader, longjmp, sizeof(jmp_buf)))) return false;
  png.png_read_image(run.reader, rows);
  png.png_read_end(run.reader, run.info);
  return true;
}

// The transformations to 8-bit RGBA: a palette, grey and low depths expanded, tRNS made
// alpha, 16 bits scaled with rounding (not cut to their high byte).
bool SetRgba(PngRun& run) {
  const PngLibrary& png = PngLibrary::Get();
  if (setjmp(*png.png_set_longjmp_fn(run.reader, longjmp, sizeof(jmp_buf)))) return false;
  png.png_set_expand(run.reader);
  png.png_set_scale_16(run.reader);
  png.png_set_gray_to_rgb(run.reader);
  png.png_set_add_alpha(run.reader, 0xFF, PNG_FILLER_AFTER);
  png.png_set_interlace_handling(run.reader);
  png.png_read_update_info(run.reader, run.info);
  return true;
}

int32_t BigEndian32(const png_byte* bytes) {
  return static_cast<int32_t>((uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
                              (uint32_t{bytes[2]} << 8) | bytes[3]);
}

std::optional<Offsets> GrabOffsets(PngRun& run) {
  png_unknown_chunkp chunks = nullptr;
  const int count = PngLibrary::Get().png_get_unknown_chunks(run.reader, run.info, &chunks);
  std::optional<Offsets> offsets;
  for (int i = 0; i < count; ++i) {
    if (std::memcmp(chunks[i].name, kGrabName, 4) != 0) continue;
    if (chunks[i].size != 8) {
      throw MediaError("damaged PNG: its grAb chunk holds " + std::to_string(chunks[i].size) +
                       " bytes, not 8");
    }
    offsets = Offsets{BigEndian32(chunks[i].data), BigEndian32(chunks[i].data + 4)};
  }
  return offsets;
}

class PngReader {
 public:
  explicit PngReader(std::span<const uint8_t> bytes) : run_{bytes} {
    run_.reader =
        png_.png_create_read_struct(png_.png_get_libpng_ver(nullptr), &run_, Failed, Warned);
    if (run_.reader) run_.info = png_.png_create_info_struct(run_.reader);
    if (!run_.reader || !run_.info) {
      png_.png_destroy_read_struct(&run_.reader, &run_.info, nullptr);
      throw std::bad_alloc();
    }
  }
  ~PngReader() { png_.png_destroy_read_struct(&run_.reader, &run_.info, nullptr); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  RgbaImage Read(const SizeCheck& check) {
    if (!ReadHeader(run_)) Fail();
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int depth = 0;
    int colourType = 0;
    png_.png_get_IHDR(run_.reader, run_.info, &width, &height, &depth, &colourType, nullptr,
                      nullptr, nullptr);
    // libpng has checked the header against the format: width and height fit 31 bits.
    check(static_cast<int>(width), static_cast<int>(height));
    if (!SetRgba(run_)) Fail();
    if (png_.png_get_rowbytes(run_.reader, run_.info) != size_t{width} * 4)
      throw MediaError("damaged PNG: its rows do not come out as RGBA");
    RgbaImage image{static_cast<int>(width), static_cast<int>(height), {}, std::nullopt};
    image.rgba.resize(size_t{width} * height * 4);
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y) rows[y] = image.rgba.data() + y * width * 4;
    if (!ReadPixels(run_, rows.data())) Fail();
    image.offsets = GrabOffsets(run_);
    return image;
  }

 private:
  [[noreturn]] void Fail() const {
    std::string message = std::string("damaged PNG: ") + run_.error;
    if (run_.warning[0] != '\0') message += std::string(" (") + run_.warning + ")";
    throw MediaError(message);
  }

  const PngLibrary& png_ = PngLibrary::Get();
  PngRun run_;
};

}  // namespace

RgbaImage ReadPng(std::span<const uint8_t> bytes, const SizeCheck& check) {
  return PngReader(bytes).Read(check);
}

}  // namespace cairnmill::media

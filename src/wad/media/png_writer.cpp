/*
 * Encodes an indexed picture as a PNG in memory. EncodePalettedPng scans the pixels to choose
 * between palette indexes and RGBA, fills a PngJob with the colours, alphas and offsets, and hands
 * it to RunLibpng. That sets up the header chunks, then has FillRow build one row at a time, while
 * libpng passes the encoded bytes to WriteBytes, which appends them to the job's output. A libpng
 * error jumps back into RunLibpng, which frees libpng's structures and returns false, and the
 * caller turns that into an exception.
 */
#include "wad/media/png_writer.h"

#include <zlib.h>

#include <array>
#include <csetjmp>
#include <new>

#include "wad/media/media_libraries.h"

namespace cairnmill::media {

namespace {

constexpr int kCompressionLevel = 6;
constexpr uint8_t kGrabChunk[5] = {'g', 'r', 'A', 'b', '\0'};

// What libpng is handed: the output, a row buffer, and the chunks' data, all made before
// libpng runs, since its errors leave through longjmp and no destructor may be skipped.
struct PngJob {
  const IndexedPicture* picture = nullptr;
  Bytes* out = nullptr;
  Bytes* row = nullptr;
  std::array<png_color, 256> colours{};
  std::array<png_byte, 256> alphas{};
  int colourCount = 0;   // 0: RGBA
  int alphaCount = 0;    // tRNS entries
  int transparent = -1;  // the entry transparent pixels take
  std::array<png_byte, 8> grab{};
  bool hasGrab = false;
  // Set by WriteBytes, since the jump out of libpng carries no reason; it lets the caller throw
  // bad_alloc instead of MediaError.
  bool outOfMemory = false;
  PngPacking packing = PngPacking::kSmall;
};

void WriteBytes(png_structp png, png_bytep data, size_t length) {
  auto* job = static_cast<PngJob*>(PngLibrary::Get().png_get_io_ptr(png));
  try {
    job->out->insert(job->out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    job->outOfMemory = true;
    PngLibrary::Get().png_error(png, "out of memory");
  }
}

void Flush(png_structp) {}

// libpng requires that an error handler never return. The jump lands at the setjmp in RunLibpng,
// and the message is dropped.
void Fail(png_structp png, png_const_charp) {
  PngLibrary::Get().png_longjmp(png, 1);
}

void Warn(png_structp, png_const_charp) {}

void PutBig32(png_byte* at, int32_t value) {
  // Shifting the unsigned form keeps the two's complement bytes of a negative offset: -2 is
  // written as FF FF FF FE.
  const auto bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<png_byte>(bits >> (24 - 8 * i));
}

void FillRow(const PngJob& job, int y) {
  const IndexedPicture& picture = *job.picture;
  png_byte* row = job.row->data();
  const size_t start = picture.At(0, y);
  if (job.colourCount > 0) {
    for (int x = 0; x < picture.width; ++x) {
      const size_t pixel = start + size_t(x);
      // A transparent pixel occurs here only when a free entry was found, so job.transparent is
      // then never -1.
      row[x] = picture.opaque[pixel] ? picture.indexes[pixel] : png_byte(job.transparent);
    }
    return;
  }
  for (int x = 0; x < picture.width; ++x) {
    const size_t pixel = start + size_t(x);
    const png_color colour = job.colours[picture.indexes[pixel]];
    const bool opaque = picture.opaque[pixel] != 0;
    row[4 * x] = opaque ? colour.red : 0;
    row[4 * x + 1] = opaque ? colour.green : 0;
    row[4 * x + 2] = opaque ? colour.blue : 0;
    row[4 * x + 3] = opaque ? 255 : 0;
  }
}

// libpng's part: only plain data lives in this frame. False when libpng failed.
bool RunLibpng(PngJob& job) {
  const PngLibrary& lib = PngLibrary::Get();
  png_structp png = lib.png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, Fail, Warn);
  if (png == nullptr) return false;
  png_infop info = lib.png_create_info_struct(png);
  // The setjmp gives 0 at first and nonzero when a later libpng error jumps back. Neither png nor
  // info is assigned between it and the final destroy, so both still hold good pointers for the
  // cleanup.
  if (info == nullptr || setjmp(*lib.png_set_longjmp_fn(png, longjmp, sizeof(jmp_buf)))) {
    lib.png_destroy_write_struct(&png, &info);
    return false;
  }
  const IndexedPicture& picture = *job.picture;
  lib.png_set_write_fn(png, &job, WriteBytes, Flush);
  lib.png_set_compression_level(png, kCompressionLevel);
  if (job.packing == PngPacking::kFast) lib.png_set_compression_strategy(png, Z_RLE);
  lib.png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  lib.png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
                   job.colourCount > 0 ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB_ALPHA,
                   PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (job.colourCount > 0) lib.png_set_PLTE(png, info, job.colours.data(), job.colourCount);
  if (job.alphaCount > 0) lib.png_set_tRNS(png, info, job.alphas.data(), job.alphaCount, nullptr);
  png_unknown_chunk grab{};
  if (job.hasGrab) {
    std::copy(std::begin(kGrabChunk), std::end(kGrabChunk), grab.name);
    grab.data = job.grab.data();
    grab.size = job.grab.size();
    // Places the chunk after IHDR and before the palette.
    grab.location = PNG_HAVE_IHDR;
    lib.png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kGrabChunk, 1);
    lib.png_set_unknown_chunks(png, info, &grab, 1);
  }
  lib.png_write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    FillRow(job, y);
    // libpng is done with the row when this returns, so one buffer serves the whole picture.
    lib.png_write_row(png, job.row->data());
  }
  lib.png_write_end(png, info);
  lib.png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Bytes EncodePalettedPng(const IndexedPicture& picture, const Palette& palette, PngPacking packing,
                        bool offsetsAlways) {
  if (picture.width < 1 || picture.height < 1)
    throw MediaError("a picture without pixels cannot be a PNG");
  PngJob job;
  job.picture = &picture;
  job.packing = packing;
  std::array<bool, 256> used{};
  bool anyTransparent = false;
  for (size_t pixel = 0; pixel < picture.indexes.size(); ++pixel) {
    if (picture.opaque[pixel]) {
      used[picture.indexes[pixel]] = true;
    } else {
      anyTransparent = true;
    }
  }
  int last = -1;
  for (int index = 0; index < 256; ++index) {
    if (used[size_t(index)]) last = index;
    // Takes the lowest unused entry, which may lie past the last used one. If opaque pixels use
    // all 256, it stays -1.
    if (anyTransparent && job.transparent < 0 && !used[size_t(index)]) job.transparent = index;
  }
  for (int index = 0; index < 256; ++index) {
    const Rgb colour = palette.Colour(static_cast<uint8_t>(index));
    job.colours[size_t(index)] = png_color{colour.r, colour.g, colour.b};
    job.alphas[size_t(index)] = index == job.transparent ? 0 : 255;
  }
  const bool paletted = !anyTransparent || job.transparent >= 0;
  if (paletted) {
    // Indexes are written unchanged, so unused entries below the end must stay in the palette.
    // With 0, 1 and 3 used and transparent pixels present, entry 2 is transparent, giving 4
    // colours and 3 alphas. A wholly transparent picture gets one of each.
    job.colourCount = std::max(last, job.transparent) + 1;
    // PNG takes entries beyond the tRNS chunk as opaque, so it can end at the transparent one.
    // With none, -1 + 1 gives 0 and no chunk is written.
    job.alphaCount = job.transparent + 1;
  }
  if (offsetsAlways || picture.leftOffset != 0 || picture.topOffset != 0) {
    job.hasGrab = true;
    PutBig32(job.grab.data(), picture.leftOffset);
    PutBig32(job.grab.data() + 4, picture.topOffset);
  }
  Bytes out;
  Bytes row(size_t(picture.width) * (paletted ? 1 : 4));
  // Only a starting guess, half the raw size plus 256 bytes: 2304 for a paletted 64 x 64 picture.
  // WriteBytes grows the output beyond it as needed.
  out.reserve(row.size() * size_t(picture.height) / 2 + 256);
  job.out = &out;
  job.row = &row;
  if (!RunLibpng(job)) {
    if (job.outOfMemory) throw std::bad_alloc();
    throw MediaError("cannot encode the picture as PNG");
  }
  return out;
}

}  // namespace cairnmill::media

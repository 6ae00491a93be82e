// Feeds arbitrary bytes to everything that reads a picture or a sound: the PNG, GIF and
// BMP readers with the conversion to a Doom picture, the sound import with its resampler,
// the Doom picture reader (what it reads must be written and read again to the same
// pixels), the DMX reader, and the recipe's import lines. libpng, zlib, giflib,
// libsndfile and libsoxr are the fuzz build's own, built from Debian's sources with the
// sanitizers (build_media_libraries.sh); the fuzzer stops at once if the system's were
// loaded instead.
#include <dlfcn.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "wad/import_lines.h"
#include "wad/media/dmx_sound.h"
#include "wad/media/doom_picture.h"
#include "wad/media/image_file.h"
#include "wad/media/media_libraries.h"
#include "wad/media/picture_import.h"
#include "wad/media/sound_import.h"

namespace {

using namespace cairnmill::media;

// Where the loader found the function's library; it must be the fuzz build's folder.
void CheckBuiltHere(const void* function, const char* name) {
  Dl_info info{};
  if (dladdr(function, &info) == 0 || !info.dli_fname ||
      std::strncmp(info.dli_fname, CAIRNMILL_FUZZ_LIBRARIES,
                   std::strlen(CAIRNMILL_FUZZ_LIBRARIES)) != 0) {
    std::fprintf(stderr, "media_fuzzer: %s comes from %s, not from %s\n", name,
                 info.dli_fname ? info.dli_fname : "nowhere", CAIRNMILL_FUZZ_LIBRARIES);
    std::abort();
  }
}

void Pictures(std::span<const uint8_t> bytes, ColourMatcher& matcher) {
  try {
    const RgbaImage image = DecodeImage(bytes);
    if (image.width < 1 || image.height < 1 || image.width > kMaxPictureWidth ||
        image.height > kMaxPictureHeight ||
        image.rgba.size() != size_t(image.width) * size_t(image.height) * 4)
      std::abort();
    EncodeDoomPicture(ToIndexed(image, matcher));
  } catch (const MediaError&) {
    // Refused: what the readers are for.
  }
}

void Sounds(std::span<const uint8_t> bytes) {
  try {
    const Bytes lump = ImportSound(bytes);
    const auto sound = DecodeDmx(lump);
    if (!sound || sound->samples.empty() || sound->samples.size() != lump.size() - kDmxHeaderBytes)
      std::abort();
  } catch (const MediaError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CheckBuiltHere(reinterpret_cast<const void*>(PngLibrary::Get().png_read_info), "libpng");
  CheckBuiltHere(reinterpret_cast<const void*>(GifLibrary::Get().DGifOpen), "giflib");
  CheckBuiltHere(reinterpret_cast<const void*>(SndfileLibrary::Get().sf_open_virtual),
                 "libsndfile");
  CheckBuiltHere(reinterpret_cast<const void*>(SoxrLibrary::Get().soxr_create), "libsoxr");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  static const Palette palette = Palette::Freedoom();
  ColourMatcher matcher(palette);
  if (IsImageFile(bytes)) Pictures(bytes, matcher);
  if (IsSoundFile(bytes)) Sounds(bytes);
  if (const auto picture = DecodeDoomPicture(bytes)) {
    try {
      const auto again = DecodeDoomPicture(EncodeDoomPicture(*picture));
      if (!again || again->indexes != picture->indexes || again->opaque != picture->opaque)
        std::abort();
    } catch (const MediaError&) {
      // A picture whose pixels lie below row 254 cannot be written again.
    }
  }
  if (const auto sound = DecodeDmx(bytes); sound && sound->samples.size() < 65536) {
    const Sound resampled = Resampled(*sound, PlayedRate(sound->rate));
    if (!sound->samples.empty() && resampled.samples.empty()) std::abort();
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  cairnmill::ParseImportLine(text, "fuzz:1");
  cairnmill::ParseImportOption("--lump", text);
  return 0;
}

// Feeds arbitrary bytes to the media work's own readers: the Doom picture reader (what it
// reads must be written and read again to the same pixels), the DMX reader with the
// resampler, and the recipe's import lines. The image and sound libraries are left to
// their own fuzzing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "wad/import_lines.h"
#include "wad/media/dmx_sound.h"
#include "wad/media/doom_picture.h"
#include "wad/media/sound_import.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cairnmill::media;
  const std::span<const uint8_t> bytes(data, size);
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

// The DMX sound format the Doom engines play (format 3): a format number, the rate in
// Hz, the number of samples, then unsigned 8-bit mono samples. And the WAV file it is
// taken out as.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "wad/media/doom_picture.h"

namespace cairnmill::media {

struct Sound {
  int rate = 0;
  std::vector<uint8_t> samples;  // unsigned 8-bit, mono
};

inline constexpr size_t kDmxHeaderBytes = 8;

// Writes the header into the first kDmxHeaderBytes of `lump`, whose samples follow them.
// Throws MediaError for a sound too long for the format or a rate its field cannot hold.
void PutDmxHeader(Bytes& lump, int rate);

// The samples follow the header with nothing before or after them, as DeuTex writes them
// and as Freedoom's sounds are. Throws MediaError for a sound too long for the format.
Bytes EncodeDmx(const Sound& sound);
// The sound of a DMX lump, or nothing when the bytes are no format 3 sound (the header's
// count may not reach past the lump; bytes after the samples are no part of it).
std::optional<Sound> DecodeDmx(std::span<const uint8_t> bytes);

// A WAV file of the sound: PCM, 8 bits, one channel.
Bytes EncodeWav(const Sound& sound);

}  // namespace cairnmill::media

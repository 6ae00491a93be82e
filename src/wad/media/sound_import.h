// Sounds into the pack: WAV (8-, 16-, 24-, 32-bit and floating-point PCM), FLAC and Ogg
// Vorbis read through libsndfile, mixed down to one channel (the mean of the channels)
// and made 8-bit DMX sounds, each sample rounded to the nearest of the 256 steps.
//
// The rate is kept when it is 11025, 22050 or 44100 Hz: chocolate-doom and dsda-doom mix
// at 44100 Hz, and these divide it by a power of two, so the engines convert them
// without their rougher path for other ratios. Any other rate is resampled through
// libsoxr at its best quality: below 11025 to 11025, any other to 22050. Its filter
// keeps what lies below the new Nyquist frequency and removes what lies above it, where
// picking or averaging samples would fold it back as a tone of another pitch.
#pragma once

#include <span>

#include "wad/media/dmx_sound.h"

namespace cairnmill::media {

// Whether the bytes start as a WAV, FLAC or Ogg file does.
bool IsSoundFile(std::span<const uint8_t> bytes);

// The rate a sound of `rate` Hz is written at.
int PlayedRate(int rate);
// The sound at `rate`, through the filter above. Throws MediaError.
Sound Resampled(const Sound& sound, int rate);

// The DMX lump of a sound file, made as the file is read. Throws MediaError, also for a
// file that holds no samples or fewer than its header declares.
Bytes ImportSound(std::span<const uint8_t> file);

}  // namespace cairnmill::media

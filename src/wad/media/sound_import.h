// Sounds into the pack: WAV (8- and 16-bit PCM), FLAC and Ogg Vorbis read through
// libsndfile, mixed down to one channel and made 8-bit DMX sounds.
//
// The rate is kept when it is 11025, 22050 or 44100 Hz: chocolate-doom and dsda-doom mix
// at 44100 Hz, and these divide it by a power of two, so the engines convert them
// without their rougher path for other ratios. Any other rate is resampled: below 11025
// to 11025, up to 22050 to 22050, both by linear interpolation between the two nearest
// source samples; above 22050 down to 22050, each output sample the mean of the source
// samples its interval covers (a box filter, so that what lies above the new Nyquist
// frequency is damped rather than folded back as it would be by picking samples).
#pragma once

#include <span>

#include "wad/media/dmx_sound.h"

namespace cairnmill::media {

// Whether the bytes start as a WAV, FLAC or Ogg file does.
bool IsSoundFile(std::span<const uint8_t> bytes);

// The sound a file holds at its own rate, mixed down to one channel (the mean of the
// channels) and cut to 8 bits. Throws MediaError.
Sound DecodeSoundFile(std::span<const uint8_t> bytes);

// The rate a sound of `rate` Hz is written at.
int PlayedRate(int rate);
// The sound at `rate`, by the filters above.
Sound Resampled(const Sound& sound, int rate);

// The DMX lump of a sound file. Throws MediaError.
Bytes ImportSound(std::span<const uint8_t> file);

}  // namespace cairnmill::media

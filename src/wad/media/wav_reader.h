// WAV files of plain samples (PCM of 8, 16, 24 or 32 bits, or floating point of 32 or 64
// bits, in the plain or the extensible header), read here in one pass straight from the
// file's bytes: the sounds most packs bring in, without opening libsndfile and the seven
// codec libraries it pulls in. Any other WAV is left to libsndfile.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace cairnmill::media {

class PlainWav {
 public:
  // The file's layout when it is a WAV of plain samples; nothing for any other file.
  // Throws MediaError for such a WAV that is damaged: a chunk or its samples reaching past
  // the end of the file (cut short), samples that end inside a frame, a header of no rate
  // or no channels.
  static std::optional<PlainWav> Of(std::span<const uint8_t> file);

  int Rate() const { return rate_; }
  size_t Frames() const { return samples_.size() / frameBytes_; }

  // The samples as unsigned 8-bit mono, each the mean of its frame's channels rounded to
  // the nearest step (half up), appended to `out`: the same values the samples read one
  // by one give, in integers (8-bit mono is copied as it is).
  void AppendEightBit(std::vector<uint8_t>& out) const;

  // Calls take(mono) for each frame in order: the mean of its channels, in [-1, 1].
  template <typename Take>
  void ReadAll(Take&& take) const {
    const uint8_t* frame = samples_.data();
    const double scale = 1.0 / channels_;
    for (size_t i = 0; i < Frames(); ++i, frame += frameBytes_) {
      double sum = 0;
      for (size_t channel = 0; channel < channels_; ++channel)
        sum += Sample(frame + channel * sampleBytes_);
      take(sum * scale);
    }
  }

 private:
  double Sample(const uint8_t* at) const;

  std::span<const uint8_t> samples_;
  int rate_ = 0;
  size_t channels_ = 0;
  size_t sampleBytes_ = 0;
  size_t frameBytes_ = 0;
  bool floating_ = false;
};

}  // namespace cairnmill::media

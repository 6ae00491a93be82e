/*
 * Walks a WAV's chunks to find its format and samples, then turns the samples into unsigned 8-bit
 * mono or doubles. The format must be met before the samples, since the frame size it gives is
 * what measures them. A layout this reader does not take gives nothing back, while a damaged file
 * throws. Samples are not copied while parsing; conversion reads them from the caller's bytes.
 */
#include "wad/media/wav_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>

#include "wad/media/doom_picture.h"
#include "wad/wad_format.h"

namespace cairnmill::media {

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kFloat = 3;
constexpr uint16_t kExtensible = 0xFFFE;
constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;  // a WAV written to a pipe says this
// The rest of the extensible header's sub-format, after its first two bytes (the format).
constexpr uint8_t kSubFormatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

bool Is(std::span<const uint8_t> bytes, size_t at, const char* tag) {
  return bytes.size() >= at + 4 && std::memcmp(bytes.data() + at, tag, 4) == 0;
}

[[noreturn]] void Damaged(const std::string& why) {
  throw MediaError("the WAV file " + why);
}

}  // namespace

std::optional<PlainWav> PlainWav::Of(std::span<const uint8_t> file) {
  if (!Is(file, 0, "RIFF") || !Is(file, 8, "WAVE")) return std::nullopt;
  PlainWav wav;
  bool format = false;
  size_t at = 12;
  while (at + 8 <= file.size()) {
    const uint32_t length = Little32(file, at + 4);
    const size_t left = file.size() - at - 8;
    const size_t body = at + 8;
    if (Is(file, at, "fmt ")) {
      if (length < 16 || length > left) return std::nullopt;  // libsndfile says what is wrong
      uint16_t tag = Little16(file, body);
      if (tag == kExtensible) {
        // The 40 bytes asked for cover the tail compared here, which ends at 26 + 14.
        if (length < 40 || std::memcmp(file.data() + body + 26, kSubFormatTail, 14) != 0)
          return std::nullopt;
        tag = Little16(file, body + 24);
      }
      const uint32_t bits = Little16(file, body + 14);
      wav.floating_ = tag == kFloat;
      if (tag != kPcm && tag != kFloat) return std::nullopt;
      if (wav.floating_ ? bits != 32 && bits != 64
                        : bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return std::nullopt;
      wav.channels_ = Little16(file, body + 2);
      const uint32_t rate = Little32(file, body + 4);
      wav.sampleBytes_ = bits / 8;
      wav.frameBytes_ = wav.channels_ * wav.sampleBytes_;
      // Ruling out zero channels here keeps the frame size above zero for the divisions by it
      // further down.
      if (wav.channels_ == 0 || rate == 0 || rate > INT32_MAX)
        Damaged("has no channels or no rate");
      // A frame size other than channels times sample bytes means padding or another layout, which
      // the fixed steps through the samples would misread.
      if (Little16(file, body + 12) != wav.frameBytes_) return std::nullopt;
      wav.rate_ = int(rate);
      format = true;
    } else if (Is(file, at, "data")) {
      if (!format) return std::nullopt;
      size_t count = length;
      if (length == kUnknownLength) {
        // With no length given, the samples run to the end of the file less any partial frame:
        // 1003 bytes left in frames of 4 give 1000.
        count = left - left % wav.frameBytes_;
      } else if (length > left) {
        Damaged("is cut short: its samples take " + std::to_string(length) + " bytes, and " +
                std::to_string(left) + " are there");
      }
      if (count % wav.frameBytes_ != 0) Damaged("is cut short: its samples end inside a frame");
      // A view into `file`, so the caller's bytes must outlive the PlainWav.
      wav.samples_ = file.subspan(body, count);
      return wav;
    } else if (length > left) {
      Damaged("is cut short: a chunk reaches past its end");
    }
    // Chunks start at even offsets: a body of 5 bytes is followed by one pad byte, which its
    // length does not count.
    at = body + size_t{length} + (length & 1);
  }
  if (!format) return std::nullopt;
  Damaged("is cut short: it holds no samples chunk");
}

void PlainWav::AppendEightBit(std::vector<uint8_t>& out) const {
  if (sampleBytes_ == 1 && channels_ == 1) {
    out.insert(out.end(), samples_.begin(), samples_.end());
    return;
  }
  if (floating_) {
    ReadAll([&out](double sample) {
      // Full scale up gives 256.5, floored to 256, so the clamp is needed to hold it at 255; full
      // scale down gives 0.
      out.push_back(uint8_t(std::clamp(std::floor(sample * 128.0 + 128.5), 0.0, 255.0)));
    });
    return;
  }
  // Each sample as a 32-bit value; the mean of a frame's plus 128.5 steps of 2^24, floored.
  const int shift = 32 - int(sampleBytes_) * 8;
  const int64_t channels = int64_t(channels_);
  const int64_t step = int64_t{1} << 24;
  // The offset is scaled by the channel count so that one division does both the mean and the
  // rounding. For 16-bit stereo samples 256 and 0, the sum is one step, the offset 257 steps, and
  // 258 / 2 gives 129.
  const int64_t offset = channels * (int64_t{128} * step + step / 2);
  const uint8_t* frame = samples_.data();
  const size_t frames = Frames();
  out.reserve(out.size() + frames);
  for (size_t i = 0; i < frames; ++i, frame += frameBytes_) {
    int64_t sum = 0;
    for (size_t channel = 0; channel < channels_; ++channel) {
      const uint8_t* at = frame + channel * sampleBytes_;
      if (sampleBytes_ == 1) {
        sum += int64_t(int(at[0]) - 128) << 24;
        continue;
      }
      uint32_t raw = 0;
      for (int b = int(sampleBytes_) - 1; b >= 0; --b) raw = (raw << 8) | at[b];
      sum += std::bit_cast<int32_t>(raw << shift);
    }
    // The lowest mean, -128 steps, still leaves half a step after the offset, so the dividend is
    // never negative and the division floors. Only the top can overshoot, to 256.
    out.push_back(uint8_t(std::min<int64_t>(255, (sum + offset) / (channels * step))));
  }
}

double PlainWav::Sample(const uint8_t* at) const {
  if (floating_) {
    double value = 0;
    if (sampleBytes_ == 4) {
      value =
          std::bit_cast<float>(uint32_t(at[0] | at[1] << 8 | at[2] << 16 | uint32_t(at[3]) << 24));
    } else {
      uint64_t raw = 0;
      for (int i = 7; i >= 0; --i) raw = (raw << 8) | at[i];
      value = std::bit_cast<double>(raw);
    }
    // Beyond full scale is held there; what is no number is silence.
    return value != value ? 0.0 : std::clamp(value, -1.0, 1.0);
  }
  // 8-bit samples are unsigned with silence at 128, so 0 gives -1 and 255 gives 127/128.
  if (sampleBytes_ == 1) return (int(at[0]) - 128) / 128.0;
  uint32_t raw = 0;
  for (int i = int(sampleBytes_) - 1; i >= 0; --i) raw = (raw << 8) | at[i];
  const int shift = 32 - int(sampleBytes_) * 8;
  // The sample's sign bit brought to the top, so the value is read as a signed one.
  const int32_t value = std::bit_cast<int32_t>(raw << shift);
  // Dividing by 2^31 fits every width, as the shift has put each at the top of 32 bits: the lowest
  // 24-bit sample, 0x800000, becomes 0x80000000 and gives -1.
  return value / 2147483648.0;
}

}  // namespace cairnmill::media

/*
 * Converts sounds between samples in memory and the bytes of a DMX lump, and writes them out as
 * WAV. EncodeDmx leaves room for the header, appends the samples and has PutDmxHeader fill that
 * room in, so the count comes from the finished lump. DecodeDmx goes the other way and answers
 * with nothing, rather than an exception, when the bytes do not fit the format.
 */
#include "wad/media/dmx_sound.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "wad/wad_format.h"

namespace cairnmill::media {

namespace {

constexpr int kDmxFormat = 3;
constexpr size_t kDmxHeader = kDmxHeaderBytes;
// A lump's size is a signed 32-bit field of the WAD directory.
constexpr size_t kMaxSamples = size_t{INT32_MAX} - kDmxHeader;

// Grows the vector first and then writes into the new bytes. The cast keeps the low 16 bits alone,
// so a caller must have checked the range, as PutDmxHeader does for the rate.
void Append16(Bytes& out, uint32_t value) {
  out.resize(out.size() + 2);
  PutLittle16(static_cast<uint16_t>(value), out, out.size() - 2);
}

void Append32(Bytes& out, uint32_t value) {
  out.resize(out.size() + 4);
  PutLittle32(value, out, out.size() - 4);
}

// A byte at a time: g++ 12 at -O3 takes an insert of a literal's range into an empty
// vector for an overflow (-Wstringop-overflow), a false positive.
void AppendText(Bytes& out, std::string_view text) {
  for (const char c : text) out.push_back(static_cast<uint8_t>(c));
}

}  // namespace

void PutDmxHeader(Bytes& lump, int rate) {
  // The lump must already have its 8 header bytes. The subtraction is unsigned, so a shorter lump
  // wraps to a huge count and is refused as too long.
  const size_t samples = lump.size() - kDmxHeader;
  if (samples > kMaxSamples) {
    throw MediaError("a sound of " + std::to_string(samples) +
                     " samples is too long for the DMX format (" + std::to_string(kMaxSamples) +
                     " at most)");
  }
  if (rate < 1 || rate > 0xFFFF) {
    throw MediaError("a sound at " + std::to_string(rate) +
                     " Hz does not fit the DMX format's rate field");
  }
  Bytes header;
  Append16(header, kDmxFormat);
  Append16(header, static_cast<uint32_t>(rate));
  Append32(header, static_cast<uint32_t>(samples));
  // Overwrites the 8 bytes (2 + 2 + 4) in place; the samples behind them do not move.
  std::copy(header.begin(), header.end(), lump.begin());
}

Bytes EncodeDmx(const Sound& sound) {
  // Tested here as well as in PutDmxHeader, so that an oversized sound is refused before its
  // samples are copied.
  if (sound.samples.size() > kMaxSamples) {
    throw MediaError("a sound of " + std::to_string(sound.samples.size()) +
                     " samples is too long for the DMX format (" + std::to_string(kMaxSamples) +
                     " at most)");
  }
  Bytes out;
  out.reserve(kDmxHeader + sound.samples.size());
  out.resize(kDmxHeader);
  out.insert(out.end(), sound.samples.begin(), sound.samples.end());
  PutDmxHeader(out, sound.rate);
  return out;
}

std::optional<Sound> DecodeDmx(std::span<const uint8_t> bytes) {
  if (bytes.size() < kDmxHeader || bytes[0] != kDmxFormat || bytes[1] != 0) return std::nullopt;
  const int rate = Little16(bytes, 2);
  const uint32_t count = Little32(bytes, 4);
  // The subtraction cannot wrap, as the size was tested above. A count of 0 is accepted and gives
  // an empty sound.
  if (rate == 0 || count > bytes.size() - kDmxHeader) return std::nullopt;
  return Sound{rate, {bytes.begin() + kDmxHeader, bytes.begin() + kDmxHeader + count}};
}

Bytes EncodeWav(const Sound& sound) {
  const auto size = static_cast<uint32_t>(sound.samples.size());
  Bytes out;
  AppendText(out, "RIFF");
  // Counts everything after this field: 4 bytes of WAVE, 24 of the format chunk, 8 of the data
  // chunk's head, then samples and padding. For 5 samples that is 42, in a file of 50 bytes.
  Append32(out, 36 + size + (size & 1));
  AppendText(out, "WAVEfmt ");
  Append32(out, 16);
  Append16(out, 1);  // PCM
  Append16(out, 1);  // one channel
  Append32(out, static_cast<uint32_t>(sound.rate));
  Append32(out, static_cast<uint32_t>(sound.rate));  // bytes a second
  Append16(out, 1);                                  // bytes a frame
  Append16(out, 8);                                  // bits a sample
  AppendText(out, "data");
  // The padding byte is not counted here, though the RIFF size above includes it.
  Append32(out, size);
  out.insert(out.end(), sound.samples.begin(), sound.samples.end());
  if (size & 1) out.push_back(0);  // chunks are of even length
  return out;
}

}  // namespace cairnmill::media

/*
 * Turns a sound file held in memory into a DMX lump. DecodeSoundFile lets libsndfile pull the
 * bytes through a set of callbacks and averages the channels into unsigned 8-bit samples;
 * PlayedRate then picks one of three rates and Resampled converts to it before the lump is
 * encoded. The library is loaded at run time, so a missing one shows up as a MediaError from
 * decoding and not as a program that fails to start.
 */
#include "wad/media/sound_import.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/shared_library.h"

namespace cairnmill::media {

namespace {

constexpr int kLowRate = 11025;
constexpr int kHighRate = 22050;
constexpr int kMixerRate = 44100;

bool StartsWith(std::span<const uint8_t> bytes, size_t at, const char* magic) {
  const size_t length = std::strlen(magic);
  // The size is tested first, so a file shorter than the magic is a mismatch and not a read past
  // its end.
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

// libsndfile reads the file from memory through these.
struct MemoryFile {
  // A view, not a copy: the bytes must outlive the open sound.
  std::span<const uint8_t> bytes;
  sf_count_t position = 0;
};

sf_count_t Length(void* data) {
  return sf_count_t(static_cast<MemoryFile*>(data)->bytes.size());
}

sf_count_t Seek(sf_count_t offset, int whence, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t base = whence == SEEK_SET   ? 0
                          : whence == SEEK_CUR ? file->position
                                               : sf_count_t(file->bytes.size());
  // Keeps the position between 0 and the size, which Read relies on for a count that is not
  // negative.
  file->position = std::clamp<sf_count_t>(base + offset, 0, sf_count_t(file->bytes.size()));
  return file->position;
}

sf_count_t Read(void* out, sf_count_t count, void* data) {
  auto* file = static_cast<MemoryFile*>(data);
  const sf_count_t left = sf_count_t(file->bytes.size()) - file->position;
  // Near the end this gives fewer bytes than asked for, and 0 at the end itself.
  const sf_count_t taken = std::clamp<sf_count_t>(count, 0, left);
  std::memcpy(out, file->bytes.data() + file->position, size_t(taken));
  file->position += taken;
  return taken;
}

// Fills the write slot of SF_VIRTUAL_IO; the sound is opened with SFM_READ, so there is nothing to
// store.
sf_count_t Write(const void*, sf_count_t, void*) {
  return 0;
}
sf_count_t Tell(void* data) {
  return static_cast<MemoryFile*>(data)->position;
}

// A 16-bit sample as 8 bits unsigned: the high byte, so 8-bit sources come back exactly.
uint8_t EightBit(int sample) {
  // -32768 gives 0, silence at 0 gives 128 and 32767 gives 255. An 8-bit source value of 200
  // arrives as 18432, and (18432 + 32768) >> 8 is 200 again.
  return static_cast<uint8_t>((sample + 32768) >> 8);
}

// libsndfile, with the codec libraries it pulls in, is opened at the first sound: linked the
// usual way, it would cost every run of both programs at start-up, most of which read none.
class Sndfile {
 public:
  Sndfile() {
    // The member initialisers have run by now, so one missing function is enough to refuse the
    // library here, before a null pointer can be called.
    if (!open_virtual || !readf_short || !close || !error || !strerror)
      throw MediaError("cannot read sounds without libsndfile: " + library_.Error());
  }

 private:
  // Must stay declared above the function pointers: members are initialised in the order of
  // declaration, and their initialisers call Find on it.
  SharedLibrary library_{"libsndfile.so.1"};

 public:
  // decltype takes only the type from sndfile.h, so naming the function here does not make the
  // program link against it.
  decltype(&sf_open_virtual) open_virtual =
      library_.Find<decltype(sf_open_virtual)>("sf_open_virtual");
  decltype(&sf_readf_short) readf_short = library_.Find<decltype(sf_readf_short)>("sf_readf_short");
  decltype(&sf_close) close = library_.Find<decltype(sf_close)>("sf_close");
  decltype(&sf_error) error = library_.Find<decltype(sf_error)>("sf_error");
  decltype(&sf_strerror) strerror = library_.Find<decltype(sf_strerror)>("sf_strerror");
};

}  // namespace

bool IsSoundFile(std::span<const uint8_t> bytes) {
  // RIFF also wraps formats that are not sounds, so the WAVE tag at byte 8 is needed as well.
  return (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) ||
         StartsWith(bytes, 0, "fLaC") || StartsWith(bytes, 0, "OggS");
}

Sound DecodeSoundFile(std::span<const uint8_t> bytes) {
  if (!IsSoundFile(bytes)) throw MediaError("not a WAV, FLAC or Ogg sound");
  const Sndfile sndfile;
  MemoryFile memory{bytes, 0};
  SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
  SF_INFO info{};
  // Declared after sndfile, memory and io, so it is destroyed first and the close call still finds
  // all three alive.
  const std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(
      sndfile.open_virtual(&io, SFM_READ, &info, &memory), sndfile.close);
  // There is no handle to ask after a failed open; a null one makes libsndfile report that
  // failure.
  if (!file) throw MediaError(std::string("cannot read the sound: ") + sndfile.strerror(nullptr));
  if (info.channels < 1 || info.samplerate < 1) throw MediaError("the sound has no channels");
  std::vector<short> frame(static_cast<size_t>(info.channels) * 4096);
  Sound sound{info.samplerate, {}};
  while (true) {
    const sf_count_t read = sndfile.readf_short(file.get(), frame.data(), 4096);
    if (read <= 0) break;
    for (sf_count_t i = 0; i < read; ++i) {
      int sum = 0;
      // Frames are interleaved, one sample for each channel in turn. Stereo samples 1000 and 3000
      // average to 2000, which EightBit turns into 135.
      for (int channel = 0; channel < info.channels; ++channel)
        sum += frame[size_t(i) * size_t(info.channels) + size_t(channel)];
      sound.samples.push_back(EightBit(sum / info.channels));
    }
  }
  // A read of 0 frames can mean the end or a failure, and only the error state tells them apart.
  if (sndfile.error(file.get()) != SF_ERR_NO_ERROR)
    throw MediaError(std::string("cannot read the sound: ") + sndfile.strerror(file.get()));
  return sound;
}

// 8000 goes to 11025, 16000 and 48000 to 22050; 44100 is kept only when it matches exactly.
int PlayedRate(int rate) {
  if (rate == kLowRate || rate == kHighRate || rate == kMixerRate) return rate;
  return rate < kLowRate ? kLowRate : kHighRate;
}

Sound Resampled(const Sound& sound, int rate) {
  // The empty case has to leave here, since size() - 1 below would wrap around. It still takes the
  // new rate.
  if (rate == sound.rate || sound.samples.empty()) return Sound{rate, sound.samples};
  // Works in 64 bits and rounds down, but gives at least one sample: 16000 samples at 8000 Hz
  // become 22050 at 11025 Hz.
  const size_t count = std::max<size_t>(
      1, size_t((uint64_t(sound.samples.size()) * uint64_t(rate)) / uint64_t(sound.rate)));
  const double step = double(sound.rate) / rate;
  const size_t last = sound.samples.size() - 1;
  Sound out{rate, std::vector<uint8_t>(count)};
  for (size_t i = 0; i < count; ++i) {
    const double start = i * step;
    if (step > 1.0) {
      // The source samples whose start lies in [start, start + step).
      const size_t first = std::min(last, size_t(start));
      // From 48000 to 22050 Hz the step is about 2.18, so most outputs average two samples, and
      // output 5 covers three, 10 to 12. The lower bound first + 1 keeps the divisor below from
      // being 0.
      const size_t end = std::clamp<size_t>(size_t(start + step), first + 1, last + 1);
      unsigned sum = 0;
      for (size_t k = first; k < end; ++k) sum += sound.samples[k];
      // Adding half the divisor rounds to nearest: samples 10 and 13 give (23 + 1) / 2 = 12.
      out.samples[i] = static_cast<uint8_t>((sum + (end - first) / 2) / (end - first));
    } else {
      const size_t below = std::min(last, size_t(start));
      const size_t above = std::min(last, below + 1);
      // From 8000 to 11025 Hz, output 1 starts at 0.726; between samples 100 and 200 that gives
      // 172.56, stored as 173. At the end, above equals below and the last sample is held.
      const double weight = start - double(below);
      out.samples[i] = static_cast<uint8_t>(sound.samples[below] * (1.0 - weight) +
                                            sound.samples[above] * weight + 0.5);
    }
  }
  return out;
}

Bytes ImportSound(std::span<const uint8_t> file) {
  const Sound sound = DecodeSoundFile(file);
  // A mono 8-bit sound already at one of the three rates gets through unchanged, which lets an
  // extracted WAV be checked against its lump.
  return EncodeDmx(Resampled(sound, PlayedRate(sound.rate)));
}

}  // namespace cairnmill::media

#include "wad/media/sound_import.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "wad/media/media_libraries.h"
#include "wad/media/wav_reader.h"
#include "wad/wad_format.h"

namespace cairnmill::media {

namespace {

constexpr int kLowRate = 11025;
constexpr int kHighRate = 22050;
constexpr int kMixerRate = 44100;
constexpr sf_count_t kBlockFrames = 4096;
constexpr uint32_t kUnknownLength = 0xFFFFFFFFu;  // a WAV written to a pipe says this

bool StartsWith(std::span<const uint8_t> bytes, size_t at, const char* magic) {
  const size_t length = std::strlen(magic);
  // The size is tested first, so a file shorter than the magic is a mismatch and not a read past
  // its end.
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, magic, length) == 0;
}

// libsndfile takes a WAV whose data chunk claims more than the file holds for the part
// that is there; such a file was cut short.
void CheckWavLength(std::span<const uint8_t> bytes) {
  if (!StartsWith(bytes, 0, "RIFF")) return;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint32_t length = Little32(bytes, at + 4);
    const size_t left = bytes.size() - at - 8;
    if (StartsWith(bytes, at, "data")) {
      if (length != kUnknownLength && length > left) {
        throw MediaError("the WAV file is cut short: its samples take " + std::to_string(length) +
                         " bytes, and " + std::to_string(left) + " are there");
      }
      return;
    }
    if (length > left) return;  // libsndfile says what is wrong with the chunks
    at += 8 + size_t{length} + (length & 1);
  }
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

// A sample in [-1, 1) as unsigned 8 bits, rounded to the nearest step (half up), so an
// 8-bit source comes back exactly.
uint8_t EightBit(double sample) {
  return static_cast<uint8_t>(std::clamp(std::floor(sample * 128.0 + 128.5), 0.0, 255.0));
}

// A file open in libsndfile, read a block of frames at a time, each mixed down to one
// channel: the mean of its channels, in [-1, 1).
class SoundReader {
 public:
  explicit SoundReader(std::span<const uint8_t> bytes) : memory_{bytes, 0} {
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    file_.reset(sndfile_.sf_open_virtual(&io, SFM_READ, &info_, &memory_));
    if (!file_) {
      throw MediaError(std::string("cannot read the sound: ") + sndfile_.sf_strerror(nullptr));
    }
    if (info_.channels < 1 || info_.samplerate < 1) throw MediaError("the sound has no channels");
    if (info_.frames == 0) throw MediaError("the sound holds no samples");
    // Floating-point samples beyond full scale are held there, not wrapped round.
    sndfile_.sf_command(file_.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    block_.resize(size_t(kBlockFrames) * size_t(info_.channels));
  }

  int Rate() const { return info_.samplerate; }
  // The frames the header declares, when it declares them.
  sf_count_t Frames() const { return info_.frames; }

  // Calls take(mono) for each frame, in order, to the end of the file; throws MediaError
  // when the file fails, holds nothing, or ends before the frames its header declares.
  template <typename Take>
  void ReadAll(Take&& take) {
    const double scale = 1.0 / (double(info_.channels) * 2147483648.0);
    const size_t channels = size_t(info_.channels);
    sf_count_t total = 0;
    while (true) {
      const sf_count_t read = sndfile_.sf_readf_int(file_.get(), block_.data(), kBlockFrames);
      if (read <= 0) break;
      total += read;
      const int* frame = block_.data();
      for (sf_count_t i = 0; i < read; ++i, frame += channels) {
        int64_t sum = 0;
        for (size_t channel = 0; channel < channels; ++channel) sum += frame[channel];
        take(double(sum) * scale);
      }
    }
    if (sndfile_.sf_error(file_.get()) != SF_ERR_NO_ERROR)
      throw MediaError(std::string("cannot read the sound: ") + sndfile_.sf_strerror(file_.get()));
    if (total == 0) throw MediaError("the sound holds no samples");
    if (info_.frames > 0 && info_.frames < SF_COUNT_MAX && total < info_.frames) {
      throw MediaError("the sound is cut short: " + std::to_string(total) + " of its " +
                       std::to_string(info_.frames) + " samples are there");
    }
  }

 private:
  const SndfileLibrary& sndfile_ = SndfileLibrary::Get();
  MemoryFile memory_;
  SF_INFO info_{};
  struct Close {
    void operator()(SNDFILE* file) const { SndfileLibrary::Get().sf_close(file); }
  };
  std::unique_ptr<SNDFILE, Close> file_;
  std::vector<int> block_;
};

// libsoxr at its best quality (its 32-bit one, in double precision: linear phase, a pass
// band to about 91 % of the lower Nyquist frequency, a stop band far below what 8 bits
// hold), fed a block at a time; what it gives is rounded to 8 bits and appended to `out`.
class Resampler {
 public:
  Resampler(int from, int to, Bytes& out) : out_(out), start_(out.size()), from_(from), to_(to) {
    const soxr_io_spec_t io = soxr_.soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_quality_spec_t quality = soxr_.soxr_quality_spec(SOXR_32_BITQ, 0);
    soxr_error_t error = nullptr;
    resampler_ = soxr_.soxr_create(from, to, 1, &error, &io, &quality, nullptr);
    if (!resampler_ || error) {
      throw MediaError(std::string("cannot resample the sound: ") + (error ? error : "no memory"));
    }
    in_.reserve(size_t(kBlockFrames));
    // A block of output at a time, however far the rate goes up.
    made_.resize(size_t(kBlockFrames) * 4);
  }
  ~Resampler() { soxr_.soxr_delete(resampler_); }
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  void Take(double sample) {
    in_.push_back(sample);
    ++taken_;
    if (in_.size() == size_t(kBlockFrames)) Feed();
  }
  // The rest of the input and what the filter still holds: then `out` holds as many
  // samples as the input's length at the new rate (the last repeated should the filter
  // give fewer).
  void Finish() {
    Feed();
    size_t made = 0;
    do {
      Check(soxr_.soxr_process(resampler_, nullptr, 0, nullptr, made_.data(), made_.size(), &made));
      Emit(made);
    } while (made > 0);
    const size_t count =
        std::max<size_t>(1, size_t(uint64_t(taken_) * uint64_t(to_) / uint64_t(from_)));
    out_.resize(start_ + count, out_.size() > start_ ? out_.back() : uint8_t{128});
  }

 private:
  void Feed() {
    const double* in = in_.data();
    size_t left = in_.size();
    size_t made = 0;
    do {
      size_t used = 0;
      Check(soxr_.soxr_process(resampler_, in, left, &used, made_.data(), made_.size(), &made));
      Emit(made);
      in += used;
      left -= used;
    } while (left > 0 || made == made_.size());
    in_.clear();
  }
  void Emit(size_t made) {
    for (size_t i = 0; i < made; ++i) out_.push_back(EightBit(made_[i]));
  }
  static void Check(soxr_error_t error) {
    if (error) throw MediaError(std::string("cannot resample the sound: ") + error);
  }

  const SoxrLibrary& soxr_ = SoxrLibrary::Get();
  soxr_t resampler_ = nullptr;
  Bytes& out_;
  size_t start_;
  int from_;
  int to_;
  uint64_t taken_ = 0;
  std::vector<double> in_;
  std::vector<double> made_;
};

}  // namespace

bool IsSoundFile(std::span<const uint8_t> bytes) {
  // RIFF also wraps formats that are not sounds, so the WAVE tag at byte 8 is needed as well.
  return (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE")) ||
         StartsWith(bytes, 0, "fLaC") || StartsWith(bytes, 0, "OggS");
}

// 8000 goes to 11025, 16000 and 48000 to 22050; 44100 is kept only when it matches exactly.
int PlayedRate(int rate) {
  if (rate == kLowRate || rate == kHighRate || rate == kMixerRate) return rate;
  return rate < kLowRate ? kLowRate : kHighRate;
}

Sound Resampled(const Sound& sound, int rate) {
  if (rate == sound.rate || sound.samples.empty()) return Sound{rate, sound.samples};
  Sound out{rate, {}};
  Resampler resampler(sound.rate, rate, out.samples);
  for (const uint8_t sample : sound.samples) resampler.Take((int(sample) - 128) / 128.0);
  resampler.Finish();
  return out;
}

namespace {

// The lump made in one pass as the file is read: room for its header, then each sample
// as it comes, at once or through the resampler.
template <typename Reader>
Bytes LumpOf(Reader& reader, size_t frames) {
  const int rate = PlayedRate(reader.Rate());
  Bytes lump(kDmxHeaderBytes);
  if (rate == reader.Rate()) {
    lump.reserve(kDmxHeaderBytes + frames);
    reader.ReadAll([&lump](double sample) { lump.push_back(EightBit(sample)); });
  } else {
    Resampler resampler(reader.Rate(), rate, lump);
    reader.ReadAll([&resampler](double sample) { resampler.Take(sample); });
    resampler.Finish();
  }
  PutDmxHeader(lump, rate);
  return lump;
}

}  // namespace

Bytes ImportSound(std::span<const uint8_t> file) {
  if (!IsSoundFile(file)) throw MediaError("not a WAV, FLAC or Ogg sound");
  if (const std::optional<PlainWav> wav = PlainWav::Of(file)) {
    if (wav->Frames() == 0) throw MediaError("the sound holds no samples");
    if (PlayedRate(wav->Rate()) != wav->Rate()) return LumpOf(*wav, wav->Frames());
    Bytes lump(kDmxHeaderBytes);
    wav->AppendEightBit(lump);
    PutDmxHeader(lump, wav->Rate());
    return lump;
  }
  CheckWavLength(file);
  SoundReader reader(file);
  // A PCM file holds a byte a sample or more; a compressed one grows the lump as it goes.
  return LumpOf(reader,
                size_t(std::clamp<sf_count_t>(reader.Frames(), 0, sf_count_t(file.size()))));
}

}  // namespace cairnmill::media

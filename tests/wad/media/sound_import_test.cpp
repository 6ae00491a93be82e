// Sounds into DMX lumps: WAV files written byte by byte here, FLAC and Ogg written by
// libsndfile into a temporary folder, and the DMX header and samples read back by hand.
#include "wad/media/sound_import.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/table_cases.h"
#include "support/temp_folder.h"

namespace cairnmill::media {
namespace {

using testing::ForEachCase;
using testing::ReadFile;
using testing::TempFolder;

// Feeds sounds to ImportSound and takes apart the DMX lumps that come back. Wav and PlainWav put
// together RIFF files from Put16, Put32 and PutText, while compressed formats go through
// libsndfile and a temporary folder. ReadDmx splits a lump into header fields and samples, which
// are compared with values computed from the input: a signed 16-bit sample s becomes (s + 32768 +
// 128) >> 8, held to 255. Resampled sound cannot be matched sample by sample, so those tests use
// tolerances, or measure the power of a tone.
void Put16(std::vector<uint8_t>& out, int value) {
  out.push_back(uint8_t(value & 0xFF));
  out.push_back(uint8_t((value >> 8) & 0xFF));
}
// Low half first, which makes the four bytes little-endian as RIFF needs.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, int(value & 0xFFFF));
  Put16(out, int(value >> 16));
}
// Copies up to the terminating zero and leaves the zero out, as chunk names have none.
void PutText(std::vector<uint8_t>& out, const char* text) {
  out.insert(out.end(), text, text + std::char_traits<char>::length(text));
}

// A PCM WAV file from its samples (8-bit: 0-255, 16-bit: signed), frames interleaved.
std::vector<uint8_t> Wav(int rate, int channels, int bits, const std::vector<int>& samples) {
  const uint32_t bytes = uint32_t(samples.size()) * uint32_t(bits / 8);
  std::vector<uint8_t> out;
  PutText(out, "RIFF");
  // The RIFF size counts what follows its own 8 bytes: "WAVE" 4, the fmt chunk 24 and the data
  // chunk's header 8 make 36. The samples thus start at byte 44, and the data length stands at
  // byte 40; tests below rely on both places.
  Put32(out, 36 + bytes);
  PutText(out, "WAVEfmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, uint32_t(rate));
  // Bytes per second, then bytes per frame: 176400 and 4 for 16-bit stereo at 44100 Hz.
  Put32(out, uint32_t(rate * channels * bits / 8));
  Put16(out, channels * bits / 8);
  Put16(out, bits);
  PutText(out, "data");
  Put32(out, bytes);
  for (const int sample : samples) {
    if (bits == 8) {
      out.push_back(uint8_t(sample));
    } else {
      // Put16 masks the value, so a negative sample goes out in two's complement: -30000 is
      // written as 0x8AD0, bytes D0 8A.
      Put16(out, sample);
    }
  }
  return out;
}

struct Dmx {
  int format = 0;
  int rate = 0;
  // The count the header claims, kept apart from the samples found so that tests can compare the
  // two.
  uint32_t count = 0;
  std::vector<int> samples;
};

Dmx ReadDmx(const std::vector<uint8_t>& lump) {
  Dmx dmx;
  dmx.format = lump.at(0) | lump.at(1) << 8;
  dmx.rate = lump.at(2) | lump.at(3) << 8;
  dmx.count = uint32_t(lump.at(4)) | uint32_t(lump.at(5)) << 8 | uint32_t(lump.at(6)) << 16 |
              uint32_t(lump.at(7)) << 24;
  // Takes everything after the 8-byte header and not just count samples, so surplus bytes in the
  // lump would show.
  dmx.samples.assign(lump.begin() + 8, lump.end());
  return dmx;
}

// Values are not held to a sample range, so the caller picks count and step to suit the depth. A
// step of 0 gives a constant.
std::vector<int> Ramp(int count, int from, int step) {
  std::vector<int> samples;
  for (int i = 0; i < count; ++i) samples.push_back(from + i * step);
  return samples;
}

TEST(SoundImport, WavAtAPlayedRateKeepsItsRateAndItsSamplesInEightBits) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int rate;
    std::vector<int> samples;
  };
  const std::vector<int> bytes = Ramp(200, 10, 1);
  std::vector<int> sixteen;
  std::vector<int> sixteenExpected;
  for (int i = 0; i < 300; ++i) {
    // Runs from -30000 to 29800. The first becomes 2896 >> 8 = 11 and the last 62696 >> 8 = 244.
    // The cap below matters only near full scale: 32767 gives 65663 >> 8 = 256, one more than a
    // byte holds.
    sixteen.push_back(i * 200 - 30000);
    // Rounded to the nearest of the 256 steps, half up.
    sixteenExpected.push_back(std::min(255, ((i * 200 - 30000) + 32768 + 128) >> 8));
  }
  std::vector<int> stereo;
  std::vector<int> stereoExpected;
  for (int i = 0; i < 100; ++i) {
    stereo.push_back(i * 256);   // left
    stereo.push_back(-i * 128);  // right
    // The channels are averaged first and rounded once, half up. At i = 2, left 512 and right -256
    // average to 128, half an 8-bit step, so 128.5 + 0.5 gives 129.
    stereoExpected.push_back(int(std::floor((i * 256 - i * 128) / 2.0 / 256.0 + 128.5)));
  }
  const Case cases[] = {
      {"8-bit mono at 11025 Hz", Wav(11025, 1, 8, bytes), 11025, bytes},
      {"16-bit mono at 22050 Hz", Wav(22050, 1, 16, sixteen), 22050, sixteenExpected},
      {"16-bit stereo at 44100 Hz, mixed down", Wav(44100, 2, 16, stereo), 44100, stereoExpected},
  };
  ForEachCase(cases, [](const Case& c) {
    const Dmx dmx = ReadDmx(ImportSound(c.file));
    EXPECT_EQ(dmx.format, 3);
    EXPECT_EQ(dmx.rate, c.rate);
    // Counts frames, not single values: the stereo file holds 200 values and must give 100.
    EXPECT_EQ(dmx.count, c.samples.size());
    EXPECT_EQ(dmx.samples, c.samples);
  });
}

TEST(SoundImport, OtherRatesAreResampledToAPlayedOne) {
  struct Case {
    const char* what;
    int rate;
    int written;
  };
  // The target is not simply the closest rate: 48000 goes to 22050 although 44100 lies nearer.
  const Case cases[] = {
      {"8000 Hz up to 11025", 8000, 11025},
      {"16000 Hz up to 22050", 16000, 22050},
      {"48000 Hz down to 22050", 48000, 22050},
      {"32000 Hz down to 22050", 32000, 22050},
  };
  ForEachCase(cases, [](const Case& c) {
    // A constant stays constant and a slow ramp stays a ramp, away from the ends, where
    // the filter meets the silence around the sound.
    const Dmx flat = ReadDmx(ImportSound(Wav(c.rate, 1, 8, std::vector<int>(4000, 77))));
    EXPECT_EQ(flat.rate, c.written);
    // The length scales with the rate and is cut to a whole number: 4000 samples from 8000 to
    // 11025 Hz make 5512.5, so 5512.
    EXPECT_EQ(flat.count, uint32_t(4000LL * c.written / c.rate));
    ASSERT_EQ(flat.samples.size(), flat.count);
    const size_t edge = size_t(c.written / 200);  // 5 ms
    // Written as i + edge < size because the sizes are unsigned, and size - edge would wrap round
    // on a result that is too short.
    for (size_t i = edge; i + edge < flat.samples.size(); ++i) ASSERT_EQ(flat.samples[i], 77) << i;
    std::vector<int> ramp;
    // Climbs from 20 to 219, one step every 20 samples, so it stays clear of 0 and 255, where
    // clipping would bend it.
    for (int i = 0; i < 4000; ++i) ramp.push_back(20 + i / 20);
    const Dmx resampled = ReadDmx(ImportSound(Wav(c.rate, 1, 8, ramp)));
    for (size_t i = edge; i + edge < resampled.samples.size(); ++i) {
      // The place in the input that sounds at the same time as output sample i: from 48000 to
      // 22050 Hz, sample 1000 answers to about 2176.9.
      const double source = double(i) * c.rate / c.written;
      // The input is a staircase that lies up to almost one step under the straight line, and
      // rounding adds half a step; 1.6 leaves little beyond that.
      EXPECT_NEAR(resampled.samples[i], 20 + source / 20, 1.6) << i;
      // The loop stops edge samples before the end, and edge is at least 55, so i + 1 is still
      // inside.
      EXPECT_LE(resampled.samples[i], resampled.samples[i + 1]) << i;
    }
  });
}

TEST(SoundImport, FlacAndOggThroughLibsndfile) {
  const TempFolder folder;
  struct Case {
    const char* what;
    const char* name;
    int format;
    // FLAC is lossless, so each sample must match; Vorbis is not, and may be off by up to 6 of the
    // 256 steps.
    bool exact;
  };
  const Case cases[] = {
      {"FLAC, 16-bit", "tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"Ogg Vorbis", "tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
  };
  std::vector<short> tone;
  // One second of about 175 Hz (0.05 * 22050 / 2 pi), well below full scale so that lossy coding
  // has room without clipping. The rate is a played one already, so samples can be compared one to
  // one.
  for (int i = 0; i < 22050; ++i) tone.push_back(short(12000 * std::sin(i * 0.05)));
  ForEachCase(cases, [&](const Case& c) {
    const std::string path = folder / c.name;
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 1;
    info.format = c.format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // sf_open returns null on failure, and with no handle to ask, sf_strerror(nullptr) gives the
    // reason.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_short(file, tone.data(), sf_count_t(tone.size()));
    // Closing writes out what the encoder still holds, so the file must be closed before it is
    // read back.
    sf_close(file);
    const std::string bytes = ReadFile(path);
    const Dmx dmx = ReadDmx(ImportSound(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    EXPECT_EQ(dmx.rate, 22050);
    // Fatal, because the loop below indexes the result by the input's length.
    ASSERT_EQ(dmx.count, tone.size());
    for (size_t i = 0; i < tone.size(); ++i) {
      const int expected = std::min(255, (tone[i] + 32768 + 128) >> 8);
      if (c.exact) {
        ASSERT_EQ(dmx.samples[i], expected) << i;
      } else {
        ASSERT_NEAR(dmx.samples[i], expected, 6) << i;
      }
    }
  });
}

TEST(SoundImport, WhatIsNoSoundOrNoDmxLumpIsSaid) {
  const std::string text = "RIFF\x10\0\0\0WAVEjunk";
  EXPECT_THROW(ImportSound(std::vector<uint8_t>(text.begin(), text.end())), MediaError);
  const std::string midi = "MThd\0\0\0\6";
  try {
    ImportSound(std::vector<uint8_t>(midi.begin(), midi.end()));
    ADD_FAILURE() << "a MIDI file is no sound";
  } catch (const MediaError& error) {
    // Compares the whole message, not a piece of it.
    EXPECT_STREQ(error.what(), "not a WAV, FLAC or Ogg sound");
  }
  // A DMX header whose count reaches past the lump is no sound.
  std::vector<uint8_t> lump = {3, 0, 0x11, 0x2B, 10, 0, 0, 0, 1, 2, 3};
  EXPECT_FALSE(DecodeDmx(lump));
  // 8 header bytes and the 10 samples the count promises. The bytes 11 2B of the header are
  // 0x2B11, the 11025 expected below.
  lump.resize(18, 128);
  // Fatal, as the next two lines dereference the result.
  ASSERT_TRUE(DecodeDmx(lump));
  EXPECT_EQ(DecodeDmx(lump)->rate, 11025);
  EXPECT_EQ(DecodeDmx(lump)->samples.size(), 10u);
}

// 48 kHz tones brought down to 22,050 Hz: one the new rate holds comes out clean (the
// 8-bit steps alone leave about 50 dB), one above its Nyquist frequency is taken out
// instead of folded back as a tone of another pitch.
TEST(SoundImport, ResamplingKeepsWhatTheNewRateHoldsAndRemovesTheRest) {
  // One second at 48000 Hz, which makes the length after resampling exactly 22050 samples.
  const auto tone = [](double hertz) {
    std::vector<int> samples;
    for (int i = 0; i < 48000; ++i)
      samples.push_back(int(std::lround(29000 * std::sin(2 * M_PI * hertz * i / 48000.0))));
    return Wav(48000, 1, 16, samples);
  };
  // The power of the samples (centred on 128) that a sine of `hertz` at 22,050 Hz fits
  // (least squares over sin, cos and a constant), and of what it leaves.
  struct Fit {
    // Both are sums of squares over the same samples, not means; only their ratio is used.
    double tone = 0;
    double rest = 0;
  };
  const auto fit = [](const std::vector<int>& samples, double hertz) {
    double ss = 0, cc = 0, sc = 0, sy = 0, cy = 0, mean = 0;
    // Leaves out the ends, where the filter runs into the silence around the sound and would count
    // as noise.
    const size_t from = 2205, to = samples.size() - 2205;  // 100 ms in from either end
    for (size_t i = from; i < to; ++i) mean += samples[i] - 128.0;
    mean /= double(to - from);
    for (size_t i = from; i < to; ++i) {
      const double s = std::sin(2 * M_PI * hertz * double(i) / 22050);
      const double c = std::cos(2 * M_PI * hertz * double(i) / 22050);
      const double y = samples[i] - 128.0 - mean;
      ss += s * s, cc += c * c, sc += s * c, sy += s * y, cy += c * y;
    }
    // Determinant of the two normal equations, solved here by Cramer's rule. Fitting both a sine
    // and a cosine leaves the phase free, so a delay in the filter is not mistaken for noise.
    const double det = ss * cc - sc * sc;
    const double a = (sy * cc - cy * sc) / det;
    const double b = (cy * ss - sy * sc) / det;
    Fit result;
    for (size_t i = from; i < to; ++i) {
      const double model = a * std::sin(2 * M_PI * hertz * double(i) / 22050) +
                           b * std::cos(2 * M_PI * hertz * double(i) / 22050);
      const double y = samples[i] - 128.0 - mean;
      result.tone += model * model;
      result.rest += (y - model) * (y - model);
    }
    return result;
  };
  const Dmx kept = ReadDmx(ImportSound(tone(9000)));
  ASSERT_EQ(kept.rate, 22050);
  ASSERT_EQ(kept.count, 22050u);
  const Fit nine = fit(kept.samples, 9000);
  EXPECT_GE(10 * std::log10(nine.tone / nine.rest), 40.0) << "SNR of a 9 kHz tone";

  // 15 kHz would come back as 7,050 Hz: measure all that is left, against the input.
  const Dmx removed = ReadDmx(ImportSound(tone(15000)));
  double left = 0;
  for (size_t i = 2205; i + 2205 < removed.samples.size(); ++i)
    left += (removed.samples[i] - 128.0) * (removed.samples[i] - 128.0);
  // The number of samples summed: 2205 are left out at either end.
  left /= double(removed.samples.size() - 4410);
  // The mean square of a sine is half its squared amplitude. An amplitude of 29000 is about 113.3
  // steps of 8 bits, so the power is about 6416, and 40 dB below that allows a mean square of
  // about 0.64.
  const double input = 0.5 * (29000.0 / 256) * (29000.0 / 256);
  // A result of nothing but 128 gives log10(0), minus infinity, and passes as it should.
  EXPECT_LE(10 * std::log10(left / input), -40.0) << "a 15 kHz tone, after the filter";
}

TEST(SoundImport, EmptyAndCutShortSoundsAreRefused) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string says;
  };
  std::vector<uint8_t> cut = Wav(11025, 1, 8, Ramp(1000, 0, 0));
  // The header still promises 1000 bytes while 100 are left after its 44, the two numbers the
  // message must name.
  cut.resize(44 + 100);
  std::vector<uint8_t> cutTwoChannels = Wav(22050, 2, 16, Ramp(1000, 0, 3));
  // 2000 bytes of samples become 1993: 498 frames of 4 bytes and one byte over.
  cutTwoChannels.resize(cutTwoChannels.size() - 7);
  std::vector<uint8_t> oddFrames = Wav(22050, 2, 16, Ramp(10, 0, 3));
  oddFrames[40] = 19;  // the data chunk's length: 19 bytes of 4-byte frames
  // The file is cut to the length now declared, so no bytes are missing and the error can only be
  // about the frame: 19 bytes are four frames and 3 bytes.
  oddFrames.resize(44 + 19);
  const Case cases[] = {
      {"no samples", Wav(11025, 1, 8, {}), "the sound holds no samples"},
      {"samples that end inside a frame", oddFrames,
       "the WAV file is cut short: its samples end inside a frame"},
      {"a data chunk that reaches past the end", cut,
       "the WAV file is cut short: its samples take 1000 bytes, and 100 are there"},
      {"16-bit stereo cut inside a frame", cutTwoChannels, "the WAV file is cut short"},
      {"nothing at all", {}, "not a WAV, FLAC or Ogg sound"},
  };
  ForEachCase(cases, [](const Case& c) {
    try {
      ImportSound(c.file);
      ADD_FAILURE() << "no error";
    } catch (const MediaError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
  });
}

// A WAV of `samples` (signed 16-bit values) in any plain sample format: each value written
// exactly at the format's width, as PCM or floating point, in the plain or the extensible
// header.
std::vector<uint8_t> PlainWav(int bits, bool floating, bool extensible,
                              const std::vector<int>& samples) {
  std::vector<uint8_t> data;
  for (const int sample : samples) {
    if (floating && bits == 32) {
      // Exact, since a float's 24-bit significand holds any 16-bit value and dividing by a power
      // of two changes only the exponent.
      const float value = float(sample) / 32768.0f;
      uint32_t raw = 0;
      std::memcpy(&raw, &value, 4);
      Put32(data, raw);
    } else if (floating) {
      const double value = sample / 32768.0;
      uint64_t raw = 0;
      std::memcpy(&raw, &value, 8);
      // Low word first, to keep all eight bytes little-endian.
      Put32(data, uint32_t(raw)), Put32(data, uint32_t(raw >> 32));
    } else {
      // Moves the value to the top of the wider sample: by 0, 8 or 16 bits for depths of 16, 24
      // and 32. In 24 bits 1000 becomes 0x03E800, bytes 00 E8 03. The shift is done unsigned so
      // that negative samples keep their two's complement bits.
      const uint32_t wide = uint32_t(sample) << (bits - 16);
      for (int byte = 0; byte < bits / 8; ++byte) data.push_back(uint8_t(wide >> (8 * byte)));
    }
  }
  // 1 is PCM and 3 floating point; 0xFFFE says that the real tag is in the first two bytes of the
  // GUID.
  const int tag = extensible ? 0xFFFE : floating ? 3 : 1;
  std::vector<uint8_t> format;
  Put16(format, tag), Put16(format, 1), Put32(format, 22050), Put32(format, 22050 * bits / 8);
  Put16(format, bits / 8), Put16(format, bits);
  if (extensible) {
    // The extension is 22 bytes long: valid bits 2, channel mask 4 and GUID 16. That makes the
    // format chunk 40 bytes instead of 16.
    Put16(format, 22), Put16(format, bits), Put32(format, 4);
    const uint8_t guid[16] = {
        uint8_t(floating ? 3 : 1), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    format.insert(format.end(), guid, guid + 16);
  }
  std::vector<uint8_t> out;
  PutText(out, "RIFF");
  // "WAVE" and the two chunk headers make the 20; the format's length varies and is added apart.
  Put32(out, uint32_t(20 + format.size() + data.size()));
  PutText(out, "WAVEfmt ");
  Put32(out, uint32_t(format.size()));
  out.insert(out.end(), format.begin(), format.end());
  PutText(out, "data");
  Put32(out, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// The same values in every plain format the builder reads itself, and in one it leaves
// to libsndfile (A-law, approximate by its nature), come out as the same rounded 8 bits.
TEST(SoundImport, EveryPlainSampleFormatRoundsToTheSameEightBits) {
  std::vector<int> samples;
  std::vector<int> expected;
  for (int i = 0; i < 512; ++i) {
    // Steps of 257 cross the whole range and change both bytes. i = 255 gives 32767, where the cap
    // applies, and i = 256 wraps to -32512, so the second half takes other values than the first.
    samples.push_back((i * 257) % 65536 - 32768);
    expected.push_back(std::min(255, (samples.back() + 32768 + 128) >> 8));
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  const Case cases[] = {
      {"16-bit PCM", PlainWav(16, false, false, samples)},
      {"24-bit PCM", PlainWav(24, false, false, samples)},
      {"32-bit PCM", PlainWav(32, false, false, samples)},
      {"32-bit floating point", PlainWav(32, true, false, samples)},
      {"64-bit floating point", PlainWav(64, true, false, samples)},
      {"16-bit PCM, extensible header", PlainWav(16, false, true, samples)},
      {"32-bit floating point, extensible header", PlainWav(32, true, true, samples)},
  };
  ForEachCase(cases, [&](const Case& c) {
    const Dmx dmx = ReadDmx(ImportSound(c.file));
    EXPECT_EQ(dmx.rate, 22050);
    EXPECT_EQ(dmx.samples, expected);
  });

  const TempFolder folder;
  const std::string path = folder / "alaw.wav";
  SF_INFO info{};
  info.samplerate = 22050;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_ALAW;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
  std::vector<short> shorts(samples.begin(), samples.end());
  sf_writef_short(file, shorts.data(), sf_count_t(shorts.size()));
  sf_close(file);
  const std::string bytes = ReadFile(path);
  const Dmx alaw = ReadDmx(ImportSound(std::vector<uint8_t>(bytes.begin(), bytes.end())));
  ASSERT_EQ(alaw.samples.size(), expected.size());
  // A-law's widest steps are 1024 in 16-bit units, so a value may be off by 512, or 2 of the 256
  // steps, before rounding; 4 allows for that.
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(alaw.samples[i], expected[i], 4) << i;
}

}  // namespace
}  // namespace cairnmill::media

// A lump holds what its name says: the names the engines read as pictures, sounds and
// music take only files of that kind, converted or as they are; other names take any
// file. Each file kind against each name kind, read back by the first bytes of the lump.
#include "wad/media/lump_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/table_cases.h"
#include "support/temp_folder.h"
#include "wad/media/media_import.h"

namespace cairnmill::media {
namespace {

using testing::ForEachCase;
using testing::ReadFile;

// Ends in a slash, so that a fixture's name can be put straight after it.
const std::string kFixtures = std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/";

Bytes Fixture(const std::string& name) {
  const std::string bytes = ReadFile(kFixtures + name);
  return {bytes.begin(), bytes.end()};
}

// Takes a std::string, so zero bytes survive only if the caller gives the length, as the WAV, MIDI
// and MUS below do.
Bytes Text(const std::string& text) {
  return {text.begin(), text.end()};
}

// Only the name is given, no file. The near misses show that the first letters alone do not
// decide: STBAR is a picture and STEP1 is not, DSPISTOL is a sound and DSDHACKED is not.
TEST(LumpKinds, TheEnginesNamesHaveTheirKinds) {
  struct Case {
    const char* what;
    const char* name;
    LumpKind kind;
  };
  const Case cases[] = {
      {"the title picture", "TITLEPIC", LumpKind::kPicture},
      {"a help screen", "HELP2", LumpKind::kPicture},
      {"a menu picture", "M_DOOM", LumpKind::kPicture},
      {"an intermission picture", "WIMAP0", LumpKind::kPicture},
      {"a Doom II level name", "CWILV07", LumpKind::kPicture},
      {"a status bar face", "STFST01", LumpKind::kPicture},
      {"the status bar", "STBAR", LumpKind::kPicture},
      {"a font character", "STCFN065", LumpKind::kPicture},
      {"a bunny ending picture", "END3", LumpKind::kPicture},
      {"the end text screen is no picture", "ENDOOM", LumpKind::kAny},
      {"a flat named ST... is no picture", "STEP1", LumpKind::kAny},
      {"a sound", "DSPISTOL", LumpKind::kSound},
      {"DSDA-Doom's DEHACKED lump is no sound", "DSDHACKED", LumpKind::kAny},
      {"a PC speaker sound", "DPPISTOL", LumpKind::kPcSpeaker},
      {"a level's track", "D_RUNNIN", LumpKind::kMusic},
      {"DEHACKED", "DEHACKED", LumpKind::kAny},
      {"a name of the pack's own", "MYLOGO", LumpKind::kAny},
  };
  ForEachCase(cases, [](const Case& c) { EXPECT_EQ(KindOfLump(c.name), c.kind); });
}

// Every row hands a file to LumpOfFile under a name and sorts the result into one of three
// outcomes: other bytes, the same bytes, or an error.
TEST(LumpKinds, ANameTakesItsKindConvertedOrAsItIsAndNothingElse) {
  const Palette palette = Palette::Freedoom();
  ColourMatcher colours(palette);
  // The return type is written out because a lambda would otherwise return a copy of the matcher.
  // It holds the local by reference, so it may be called only while `colours` lives.
  const MatcherSource matcher = [&]() -> ColourMatcher& { return colours; };
  const Bytes png = Fixture("rgb.png");
  // The converter's own output serves as the ready Doom picture, which must then pass through
  // unchanged.
  const Bytes doomPicture = LumpOfFile("TITLEPIC", png, matcher);
  // A header of 44 bytes and a single sample: mono, 8 bits, 0x2B11 = 11025 samples a second. The
  // length 45 is needed because the literal would otherwise end at its first zero byte.
  const Bytes wav =
      Text(std::string("RIFF\x2D\0\0\0WAVEfmt \x10\0\0\0\1\0\1\0\x11\x2B\0\0\x11\x2B\0\0"
                       "\1\0\x08\0data\1\0\0\0\x80",
                       45));
  const Bytes dmx = LumpOfFile("DSPISTOL", wav, matcher);
  // A header chunk alone, with no track after it, is enough to be taken as MIDI.
  const Bytes midi = Text(std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
  const Bytes mus = Text(std::string("MUS\x1A\0\0\0\0", 8));
  // The 2, low byte first, counts the two bytes that end the lump.
  const Bytes speaker = {0, 0, 2, 0, 40, 41};
  const Bytes text = Text("# notes\n");
  enum Outcome { kConverted, kAsItIs, kRefused };
  struct Case {
    const char* what;
    const char* name;
    Bytes file;
    Outcome outcome;
  };
  const Case cases[] = {
      {"a PNG as a picture", "TITLEPIC", png, kConverted},
      {"a Doom picture as a picture", "TITLEPIC", doomPicture, kAsItIs},
      {"a WAV as a picture", "TITLEPIC", wav, kRefused},
      {"an empty file as a picture", "TITLEPIC", {}, kRefused},
      {"text as a picture", "M_DOOM", text, kRefused},
      {"a WAV as a sound", "DSPISTOL", wav, kConverted},
      {"a DMX sound as a sound", "DSPISTOL", dmx, kAsItIs},
      {"Freedoom's placeholder of four zeros as a sound", "DSPEDTH", Bytes(4, 0), kAsItIs},
      {"a PNG as a sound", "DSPISTOL", png, kRefused},
      {"an empty file as a sound", "DSPISTOL", {}, kRefused},
      {"a PC speaker sound", "DPPISTOL", speaker, kAsItIs},
      {"a DMX sound as a PC speaker sound", "DPPISTOL", dmx, kRefused},
      {"MIDI as music", "D_RUNNIN", midi, kAsItIs},
      {"MUS as music", "D_E1M1", mus, kAsItIs},
      {"a WAV as music", "D_RUNNIN", wav, kRefused},
      {"a PNG as music", "D_RUNNIN", png, kRefused},
      {"a PNG of a name of no kind", "MYLOGO", png, kConverted},
      {"text of a name of no kind", "MYNOTES", text, kAsItIs},
      {"an empty file of a name of no kind", "MYMARK", {}, kAsItIs},
  };
  ForEachCase(cases, [&](const Case& c) {
    try {
      const Bytes lump = LumpOfFile(c.name, c.file, matcher);
      // Reached only when nothing was thrown, so a row that should be refused fails here.
      EXPECT_NE(c.outcome, kRefused) << "taken";
      // Equal bytes mean the file was kept. The PNG for TITLEPIC must come back different and the
      // Doom picture the same; either one the other way round fails.
      EXPECT_EQ(lump == c.file, c.outcome == kAsItIs);
    } catch (const MediaError& error) {
      // A row that should be taken fails here with the error's own text, which tells why the file
      // was refused.
      EXPECT_EQ(c.outcome, kRefused) << error.what();
      EXPECT_EQ(error.Kind(), WadErrorKind::kBadMedia);
      // The message has to name the lump, as in "TITLEPIC is read as ", so that the user knows
      // which import to change.
      EXPECT_NE(std::string(error.what()).find(std::string(c.name) + " is read as "),
                std::string::npos)
          << error.what();
    }
  });
  // A NAME.lmp file is never converted: a PNG there is no picture of the kind.
  EXPECT_THROW(LumpOfFile("TITLEPIC", png, matcher, true), MediaError);
  // The same PNG under the same name is converted in the table above; with the last argument true
  // it comes back byte for byte.
  EXPECT_EQ(LumpOfFile("MYLOGO", png, matcher, true), png);
}

}  // namespace
}  // namespace cairnmill::media

// chocolate-doom, dsda-doom and woof load a pack with an imported title picture, a new sound,
// a new music track and a sky: the title screen and a level run until they are stopped,
// and a demo that fires the new pistol sound plays to its end, with nothing said wrong.
// The engines and Freedoom are test dependencies (scripts/deps.sh).
#include <gtest/gtest.h>

#include <csignal>
#include <future>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kIwad = kGamesFolder + "freedoom2.wad";
const std::string kFixtures = std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/";

std::string Wav(int rate, int count) {
  std::string samples;
  for (int i = 0; i < count; ++i) samples += char(128 + ((i / 20) % 2 ? 60 : -60));
  return "RIFF" + Int32Bytes(36 + count) + "WAVEfmt " + Int32Bytes(16) + Int16Bytes(1) +
         Int16Bytes(1) + Int32Bytes(rate) + Int32Bytes(rate) + Int16Bytes(1) + Int16Bytes(8) +
         "data" + Int32Bytes(count) + samples;
}

// One track of a few notes: note on, a beat later note off, then the end of the track.
std::string Midi() {
  const std::string track = std::string("\x00\x90\x3C\x60\x60\x80\x3C\x00\x00\xFF\x2F\x00", 12);
  return std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14) + "MTrk" + Int32Bytes(0).substr(0, 3) +
         char(track.size()) + track;
}

// A Doom II demo of MAP01: fire for 70 tics, then stand for 35.
std::string FiringDemo() {
  std::string demo{'\x6D', 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int tic = 0; tic < 70; ++tic) demo += std::string{0, 0, 0, 1};
  for (int tic = 0; tic < 35; ++tic) demo += std::string{0, 0, 0, 0};
  return demo + '\x80';
}

class MediaEngines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
    WriteFile(dir_ / "pistol.wav", Wav(11025, 4000));
    WriteFile(dir_ / "theme.mid", Midi());
    WriteFile(dir_ / "fire.lmp", FiringDemo());
    WriteFile(dir_ / "pack.txt",
              "output = pack.wad\n"
              "MAP01=" +
                  kIwad +
                  ":MAP01\n"
                  "lump TITLEPIC = " +
                  kFixtures +
                  "title.png\n"
                  "lump DSPISTOL = pistol.wav\n"
                  "lump D_RUNNIN = theme.mid\n"
                  "sky MAP01 = " +
                  kFixtures + "rgb.bmp\n");
    const ProgramResult built =
        RunProgram({BuildTool(), "--slots", "pack.txt", "--iwad", kIwad, "--umapinfo"},
                   ProgramOptions{dir_.Path(), {}, 60});
    ASSERT_EQ(built.status, 0) << built.err;
  }

  ProgramResult Run(const std::string& engine, std::vector<std::string> arguments, int seconds) {
    TempFolder home;
    arguments.insert(arguments.begin(), {engine, "-iwad", kIwad, "-file", "pack.wad"});
    return RunProgram(
        arguments,
        ProgramOptions{dir_.Path(),
                       {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                        "XDG_DATA_HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path()},
                       seconds});
  }

  TempFolder dir_;
};

TEST_F(MediaEngines, ChocolateDoomShowsTheTitleAndPlaysTheLevel) {
  ASSERT_EQ(access(kChocolateDoom.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  auto title = std::async(std::launch::async, [&] { return Run(kChocolateDoom, {"-nogui"}, 5); });
  auto level = std::async(std::launch::async, [&] {
    return Run(kChocolateDoom, {"-nogui", "-warp", "1"}, 5);
  });
  for (auto* run : {&title, &level}) {
    const ProgramResult result = run->get();
    EXPECT_EQ(result.status, 128 + SIGALRM) << result.out << result.err;
    EXPECT_EQ((result.out + result.err).find("Error"), std::string::npos) << result.err;
  }
}

TEST_F(MediaEngines, DsdaDoomPlaysADemoThatFiresTheNewSound) {
  ASSERT_EQ(access(kDsdaDoom.c_str(), X_OK), 0) << "install Debian's dsda-doom";
  const ProgramResult played = Run(kDsdaDoom, {"-nodraw", "-timedemo", "fire.lmp"}, 120);
  EXPECT_EQ(played.status, 0) << played.out << played.err;
  EXPECT_EQ((played.out + played.err).find("Error"), std::string::npos) << played.err;
  EXPECT_NE((played.out + played.err).find("Timed"), std::string::npos) << played.out;
}

// woof ends a timed demo through its error exit, with the figures.
TEST_F(MediaEngines, WoofPlaysADemoThatFiresTheNewSound) {
  const std::string woof = "/usr/games/woof";
  ASSERT_EQ(access(woof.c_str(), X_OK), 0) << "install Debian's woof-doom";
  const ProgramResult played = Run(woof, {"-fastdemo", "fire.lmp"}, 120);
  EXPECT_EQ(played.status, 255) << played.out << played.err;
  EXPECT_NE((played.out + played.err).find("gametics in"), std::string::npos)
      << played.out << played.err;
  for (const char* fault : {"Error", "W_GetNumForName", "R_InitSprites", "not found"})
    EXPECT_EQ((played.out + played.err).find(fault), std::string::npos) << played.err;
}

}  // namespace
}  // namespace cairnmill

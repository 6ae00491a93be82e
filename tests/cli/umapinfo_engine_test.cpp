// dsda-doom reads the UMAPINFO cairnmill-build writes: a demo that walks over the exit
// line of a small level goes on to the level the lump names next, and a lump with a
// syntax error stops the engine. The engine, zdbsp (for the small level's nodes) and
// Freedoom are test dependencies (scripts/deps.sh).
#include <gtest/gtest.h>

#include "support/exit_room.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kIwad = kGamesFolder + "freedoom1.wad";

// A Doom 1.9 demo of E1Mn: twice, walk east for 60 tics, then press and release use
// through the intermission.
std::string WalkingDemo(char map = 1) {
  std::string demo{'\x6D', 2, 1, map, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int level = 0; level < 2; ++level) {
    for (int tic = 0; tic < 60; ++tic) demo += std::string{50, 0, 0, 0};
    for (int tic = 0; tic < 60; ++tic) demo += std::string{0, 0, 0, tic % 2 == 0 ? '\x02' : '\0'};
  }
  return demo + '\x80';
}

class UmapinfoEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& program : {kDsdaDoom, kZdbsp})
      if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
    const ProgramResult nodes = WadWithNodes(dir_, "room.wad", ExitRoom("E1M1"));
    ASSERT_EQ(nodes.status, 0) << nodes.out << nodes.err;
    WriteFile(dir_ / "walk.lmp", WalkingDemo());
  }

  ProgramResult Build(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }

  // Plays the demo as fast as it goes; the levels finished are in levelstat.txt.
  ProgramResult Play(const std::string& pack, const std::string& demo) {
    std::remove((dir_ / "levelstat.txt").c_str());
    return RunProgram(
        {kDsdaDoom, "-iwad", kIwad, "-file", pack, "-nosound", "-nomusic", "-levelstat", "-nodraw",
         "-timedemo", demo},
        ProgramOptions{dir_.Path(),
                       {"HOME=" + home_.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                       120});
  }

  std::string FinishedLevels() { return testing::FinishedLevels(dir_ / "levelstat.txt"); }

  TempFolder dir_;
  TempFolder home_;
};

TEST_F(UmapinfoEngine, TheLevelTheLumpNamesNextIsPlayedNext) {
  const ProgramResult built =
      Build({"--umapinfo", "-o", "pack.wad", "E1M1=room.wad", "E1M5=room.wad:E1M1"});
  ASSERT_EQ(built.status, 0) << built.err;
  const ProgramResult played = Play("pack.wad", "walk.lmp");
  ASSERT_EQ(played.status, 0) << played.out << played.err;
  EXPECT_EQ(played.err.find("Expected"), std::string::npos) << played.err;
  EXPECT_EQ(FinishedLevels(), "E1M1 E1M5 ");

  // Without the lump the engine goes on to E1M2, which the demo does not finish.
  ASSERT_EQ(Build({"-o", "plain.wad", "E1M1=room.wad", "E1M5=room.wad:E1M1"}).status, 0);
  ASSERT_EQ(Play("plain.wad", "walk.lmp").status, 0);
  EXPECT_EQ(FinishedLevels(), "E1M1 ");
}

TEST_F(UmapinfoEngine, ThePackEndsAfterItsLastLevelWhenAsked) {
  // The slot file says it as --end-after-last does.
  WriteFile(dir_ / "pack.txt", "E1M1=room.wad\nE1M3=room.wad:E1M1\nend = after-last\n");
  const ProgramResult built = Build({"-o", "ended.wad", "--slots", "pack.txt"});
  ASSERT_EQ(built.status, 0) << built.err;
  ASSERT_EQ(Play("ended.wad", "walk.lmp").status, 0);
  EXPECT_EQ(FinishedLevels(), "E1M1 E1M3 ");
  // Without it the game goes on into the IWAD's E1M4, and the build says so.
  const ProgramResult goesOn =
      Build({"--umapinfo", "-o", "on.wad", "E1M1=room.wad", "E1M3=room.wad:E1M1"});
  ASSERT_EQ(goesOn.status, 0) << goesOn.err;
  EXPECT_NE(goesOn.err.find("after it the game goes on to the game's own E1M4"), std::string::npos)
      << goesOn.err;
  // woof names each level it sets up.
  const std::string woof = "/usr/games/woof";
  if (access(woof.c_str(), X_OK) != 0) GTEST_SKIP() << woof << " is not installed";
  const auto levelsSetUp = [&](const std::string& pack) {
    const ProgramResult played = RunProgram(
        {woof, "-iwad", kIwad, "-file", pack, "-nosound", "-nomusic", "-fastdemo", "walk.lmp"},
        ProgramOptions{
            dir_.Path(),
            {"HOME=" + home_.Path(), "XDG_DATA_HOME=" + home_.Path(),
             "XDG_CONFIG_HOME=" + home_.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
            120});
    std::string levels;
    std::istringstream lines(played.out + played.err);
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("P_SetupLevel: "))
        levels += line.substr(14, line.find(' ', 14) - 14) + " ";
    return levels;
  };
  EXPECT_EQ(levelsSetUp("ended.wad"), "E1M1 E1M3 ");
  EXPECT_EQ(levelsSetUp("on.wad"), "E1M1 E1M3 E1M4 ");
}

TEST_F(UmapinfoEngine, ASecretLevelsExitLeadsBackAsInTheGame) {
  // Its entry must name E1M4: without a next the engine would look for E1M10.
  ASSERT_EQ(Build({"--umapinfo", "-o", "secret.wad", "E1M9=room.wad:E1M1"}).status, 0);
  WriteFile(dir_ / "walk9.lmp", WalkingDemo(9));
  const ProgramResult played = Play("secret.wad", "walk9.lmp");
  EXPECT_EQ(played.status, 0) << played.out << played.err;
  EXPECT_EQ((played.out + played.err).find("not found"), std::string::npos)
      << played.out << played.err;
  EXPECT_EQ(FinishedLevels(), "E1M9 ");
}

TEST_F(UmapinfoEngine, ABrokenLumpFailsTheSameCheck) {
  ASSERT_EQ(Build({"--umapinfo", "-o", "pack.wad", "E1M1=room.wad", "E1M5=room.wad:E1M1"}).status,
            0);
  std::string pack = ReadFile(dir_ / "pack.wad");
  const size_t brace = pack.find("MAP E1M1\n{");
  ASSERT_NE(brace, std::string::npos);
  pack[brace + 9] = '(';
  WriteFile(dir_ / "broken.wad", pack);
  const ProgramResult played = Play("broken.wad", "walk.lmp");
  EXPECT_NE(played.status, 0);
  EXPECT_NE((played.out + played.err).find("Expected '{'"), std::string::npos)
      << played.out << played.err;
}

TEST_F(UmapinfoEngine, FreedoomLevelsInNewSlotsLoadWithTheirLump) {
  const ProgramResult built =
      Build({"--umapinfo", "-o", "freedoom.wad", "E1M1=" + kIwad + ":E2M8",
             "E1M2=" + kIwad + ":E1M3", "E1M8=" + kIwad + ":E3M8", "E1M9=" + kIwad});
  ASSERT_EQ(built.status, 0) << built.err;
  std::string idle{'\x6D', 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int tic = 0; tic < 35; ++tic) idle += std::string(4, '\0');
  WriteFile(dir_ / "idle.lmp", idle + '\x80');
  const ProgramResult played = Play("freedoom.wad", "idle.lmp");
  EXPECT_EQ(played.status, 0) << played.out << played.err;
  EXPECT_EQ(played.err.find("Expected"), std::string::npos) << played.err;
}

}  // namespace
}  // namespace cairnmill

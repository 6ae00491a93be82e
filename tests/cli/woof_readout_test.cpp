// What woof says of a pack as it plays it, with SDL's dummy drivers and no demo (a demo's
// header would set the compatibility itself): the compatibility level it takes from the
// pack's COMPLVL, which decides whether a Boom special works (a conveyor that carries the
// player over an exit is finished, or not, in its -levelstat), and the music lump each
// level starts and the WAD it is in ("S_ChangeMusic: D_E3M4 (freedoom1.wad)"). woof, zdbsp
// and Freedoom are test dependencies (scripts/deps.sh).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <thread>

#include "support/exit_room.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kWoof = "/usr/games/woof";
const std::string kIwad = kGamesFolder + "freedoom1.wad";

// The lines of `text` that start with one of `prefixes`, without it.
std::vector<std::string> LinesAfter(const std::string& text,
                                    std::initializer_list<std::string_view> prefixes) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    for (const std::string_view prefix : prefixes)
      if (line.starts_with(prefix)) found.push_back(line.substr(prefix.size()));
  return found;
}

// The tracks woof starts, each "LUMP (WAD)": a level's default, or one its UMAPINFO names.
std::vector<std::string> StartedTracks(const std::string& said) {
  return LinesAfter(said, {"S_ChangeMusic: ", "S_ChangeMusInfoMusic: "});
}

class WoofReadout : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& program : {kWoof, kZdbsp})
      if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
  }

  // A level of ExitRoom's, its nodes made by zdbsp, as `wad` in the test's folder.
  void Room(const std::string& wad, const std::vector<TestLump>& lumps) {
    const ProgramResult nodes = WadWithNodes(dir_, wad, lumps);
    ASSERT_EQ(nodes.status, 0) << nodes.out << nodes.err;
  }

  void Build(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    const ProgramResult built = RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
    ASSERT_EQ(built.status, 0) << built.err;
  }

  // woof on `pack` from the start of ExMy (no monsters), ended (as a player's quit would end
  // it) `seconds` after it set the level up; what it printed.
  std::string Play(const std::string& pack, const std::string& map, double seconds,
                   std::vector<std::string> more = {}) {
    // Its standard error, where it names levels and tracks as it goes, joins the output, a
    // file read meanwhile.
    std::vector<std::string> command{"/bin/sh",
                                     "-c",
                                     "exec \"$0\" \"$@\" 2>&1",
                                     kWoof,
                                     "-iwad",
                                     kIwad,
                                     "-file",
                                     pack,
                                     "-nosfx",
                                     "-warp",
                                     map.substr(1, 1),
                                     map.substr(3),
                                     "-skill",
                                     "3",
                                     "-nomonsters"};
    command.insert(command.end(), more.begin(), more.end());
    const std::string output = dir_ / "woof.txt";
    ProgramOptions options{
        dir_.Path(),
        {"HOME=" + home_.Path(), "XDG_DATA_HOME=" + home_.Path(), "XDG_CONFIG_HOME=" + home_.Path(),
         "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
        120};
    options.whileRunning = [&](pid_t engine) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
      while (ReadFile(output).find("P_SetupLevel: ") == std::string::npos &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
      kill(engine, SIGTERM);
    };
    std::remove((dir_ / "levelstat.txt").c_str());
    RunProgram(command, options, output);
    const std::string said = ReadFile(output);
    EXPECT_NE(said.find("P_SetupLevel: " + map), std::string::npos) << said;
    return said;
  }

  TempFolder dir_;
  TempFolder home_;
};

// The player stands on a Boom conveyor (line special 253) that carries him over the exit
// within a second and a half. woof plays Boom's specials at complevel boom and not at
// vanilla, so the level is finished only in the pack whose COMPLVL says boom; -levelstat
// names the levels finished when woof ends.
TEST_F(WoofReadout, TheCompatibilityLevelOfThePackDecidesWhetherABoomSpecialWorks) {
  Room("belt.wad", ExitRoom("E1M1", 253));
  Build({"--complevel", "boom", "-o", "boom.wad", "E1M1=belt.wad"});
  Build({"--complevel", "vanilla", "-o", "vanilla.wad", "E1M1=belt.wad"});
  const struct {
    const char* pack;
    const char* compatibility;
    const char* finished;
  } cases[] = {{"boom.wad", "Boom compatibility", "E1M1 "},
               {"vanilla.wad", "Ultimate Doom compatibility", ""}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.pack);
    const std::string said = Play(each.pack, "E1M1", 4, {"-nomusic", "-levelstat"});
    const std::vector<std::string> setUp = LinesAfter(said, {"P_SetupLevel: "});
    ASSERT_FALSE(setUp.empty()) << said;
    EXPECT_NE(setUp.front().find(each.compatibility), std::string::npos) << setUp.front();
    EXPECT_EQ(FinishedLevels(dir_ / "levelstat.txt"), each.finished) << said;
  }
}

// freedoom1's E3M4 and E4M1 both play D_E3M4 by default. With E3M4 from the IWAD and E4M1
// from a PWAD that holds its own D_E3M4, each starts its own track: E3M4 the IWAD's, E4M1
// the PWAD's, under a name of the pack's that no other slot plays.
TEST_F(WoofReadout, EachLevelStartsItsOwnTrack) {
  const std::string freedoom2 = ReadFile(kGamesFolder + "freedoom2.wad");
  std::string track;
  for (const ParsedEntry& entry : ParseWad(freedoom2).entries)
    if (NameIs(entry.name, "D_RUNNIN")) track = LumpBytes(freedoom2, entry);
  ASSERT_FALSE(track.empty()) << "freedoom2.wad holds no D_RUNNIN";
  std::vector<TestLump> level = ExitRoom("E4M1");
  level.push_back({"D_E3M4", track});
  Room("e4m1.wad", level);
  Build({"--with-resources", "--umapinfo", "--iwad", kIwad, "-o", "pack.wad", "E3M4=" + kIwad,
         "E4M1=e4m1.wad"});

  const std::vector<std::string> e3m4 = StartedTracks(Play("pack.wad", "E3M4", 1));
  ASSERT_FALSE(e3m4.empty()) << "woof named no track for E3M4";
  EXPECT_EQ(e3m4.front(), "D_E3M4 (freedoom1.wad)");

  const std::vector<std::string> e4m1 = StartedTracks(Play("pack.wad", "E4M1", 1));
  ASSERT_FALSE(e4m1.empty()) << "woof named no track for E4M1";
  const std::string& started = e4m1.front();
  ASSERT_TRUE(started.ends_with(" (pack.wad)")) << started;
  const std::string name = started.substr(0, started.find(' '));
  EXPECT_NE(name, "D_E3M4") << "E4M1's track plays in E3M4 too";
  const std::string pack = ReadFile(dir_ / "pack.wad");
  std::string carried;
  for (const ParsedEntry& entry : ParseWad(pack).entries)
    if (NameIs(entry.name, name)) carried = LumpBytes(pack, entry);
  EXPECT_EQ(carried, track) << name << " in the pack is not the PWAD's track";
}

}  // namespace
}  // namespace cairnmill

// A boss level moved out of its slot still ends in dsda-doom and woof with the pack's
// UMAPINFO: a demo walks the player over a teleporter onto the boss (a telefrag kills it
// at once), and the boss action then ends the level, lowers the floor, opens the door or
// raises the pit between the player and an exit line. Without the lump the level never
// ends. The engines, zdbsp and Freedoom are test dependencies (scripts/deps.sh).
#include <gtest/gtest.h>

#include "support/exit_room.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kWoof = "/usr/games/woof";

// What stands between the boss's room and the exit line: nothing (the boss's death is the
// level's end), a floor too high to climb or a closed door (both tagged 666), or a pit too
// deep to climb out of towards the exit (tagged 667).
enum class Barrier { kNone, kHighFloor, kClosedDoor, kPit };

struct BossLevel {
  const char* map;  // the level's own slot, whose rule the level was made for
  int boss;         // the boss's editor number
  Barrier barrier;
  // Played in a Boom demo: the switch that raises a floor by its lower texture is Boom's,
  // which the engines do not run in a vanilla one.
  bool boom = false;
};

std::string Vertexes() {
  const std::pair<int, int> points[] = {{0, 0},     {128, 0},    {256, 0},    {256, 128},
                                        {128, 128}, {0, 128},    {512, -192}, {1024, -192},
                                        {1024, 0},  {1024, 128}, {1024, 320}, {512, 320},
                                        {1280, 0},  {1280, 128}, {1344, 0},   {1344, 128}};
  std::string bytes;
  for (const auto& [x, y] : points) bytes += Int16Bytes(x) + Int16Bytes(y);
  return bytes;
}

std::string Side(const char* middle, int sector) {
  const char* edge = std::string_view(middle) == "-" ? "STARTAN3" : "-";
  return Int16Bytes(0) + Int16Bytes(0) + NameField(edge) + NameField(edge) + NameField(middle) +
         Int16Bytes(sector);
}

// Five sectors: the start room (0) and the room east of it (1), split by a walk-over
// teleporter to the boss's room (2, tag 5); east of that the barrier (3) and a closet (4).
std::vector<TestLump> LevelLumps(const BossLevel& level) {
  std::string lines;
  std::string sides;
  int sideCount = 0;
  const auto wall = [&](int from, int to, int sector) {
    lines += Int16Bytes(from) + Int16Bytes(to) + Int16Bytes(1) + Int16Bytes(0) + Int16Bytes(0) +
             Int16Bytes(sideCount) + Int16Bytes(-1);
    sides += Side("STARTAN3", sector);
    ++sideCount;
  };
  const auto opening = [&](int from, int to, int front, int back, int special, int tag) {
    lines += Int16Bytes(from) + Int16Bytes(to) + Int16Bytes(4) + Int16Bytes(special) +
             Int16Bytes(tag) + Int16Bytes(sideCount) + Int16Bytes(sideCount + 1);
    sides += Side("-", front) + Side("-", back);
    sideCount += 2;
  };
  wall(0, 5, 0), wall(5, 4, 0), wall(1, 0, 0);
  opening(4, 1, 0, 1, 39, 5);  // W1 teleport
  wall(4, 3, 1), wall(3, 2, 1), wall(2, 1, 1);
  wall(6, 11, 2), wall(11, 10, 2), wall(10, 9, 2), wall(8, 7, 2), wall(7, 6, 2);
  // A W1 exit past the barrier: into it, or out of the pit.
  const bool pit = level.barrier == Barrier::kPit;
  opening(9, 8, 2, 3, level.barrier == Barrier::kNone || pit ? 0 : 52, 0);
  wall(9, 13, 3), wall(12, 8, 3);
  opening(13, 12, 3, 4, pit ? 52 : 0, 0);
  wall(13, 15, 4), wall(15, 14, 4), wall(14, 12, 4);

  const auto sector = [](int floor, int ceiling, int tag) {
    return Int16Bytes(floor) + Int16Bytes(ceiling) + NameField("FLOOR4_8") + NameField("CEIL3_5") +
           Int16Bytes(192) + Int16Bytes(0) + Int16Bytes(tag);
  };
  std::string sectors = sector(0, 256, 0) + sector(0, 256, 0) + sector(0, 256, 5);
  switch (level.barrier) {
    case Barrier::kNone:
      sectors += sector(0, 256, 0);
      break;
    case Barrier::kHighFloor:
      sectors += sector(128, 256, 666);
      break;
    case Barrier::kClosedDoor:
      sectors += sector(0, 0, 666);
      break;
    case Barrier::kPit:  // its lower textures are 128 high: it rises to the floor around it
      sectors += sector(-128, 256, 667);
      break;
  }
  sectors += sector(0, 256, 0);

  const auto thing = [](int x, int y, int angle, int type) {
    return Int16Bytes(x) + Int16Bytes(y) + Int16Bytes(angle) + Int16Bytes(type) + Int16Bytes(7);
  };
  const std::string things =
      thing(64, 64, 0, 1) + thing(768, 64, 0, 14) + thing(768, 64, 180, level.boss);
  return {{level.map, ""},     {"THINGS", things},       {"LINEDEFS", lines},
          {"SIDEDEFS", sides}, {"VERTEXES", Vertexes()}, {"SECTORS", sectors}};
}

// A demo of a map: walk east long enough for the slowest boss death and the floor's fall,
// then press use through the intermission. A Doom 1.9 demo, or a Boom 2.02 one: its
// version, signature, compatibility flag (0: Boom 2.02), skill, episode, map, deathmatch,
// console player, 64 bytes of game options (all off) and 32 players in game.
std::string WalkingDemo(const std::string& map, bool boom) {
  const bool doom2 = map.rfind("MAP", 0) == 0;
  const char episode = doom2 ? 1 : static_cast<char>(map[1] - '0');
  const char number = static_cast<char>(doom2 ? std::stoi(map.substr(3)) : map[3] - '0');
  std::string demo{'\x6D', 2, episode, number, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  if (boom) {
    demo = std::string{'\xCA', '\x1D', 'B', 'o', 'o', 'm', '\xE6', 0, 2, episode, number, 0, 0} +
           std::string(64, '\0') + '\1' + std::string(31, '\0');
  }
  for (int tic = 0; tic < 700; ++tic) demo += std::string{50, 0, 0, 0};
  for (int tic = 0; tic < 60; ++tic) demo += std::string{0, 0, 0, tic % 2 == 0 ? '\x02' : '\0'};
  return demo + '\x80';
}

struct Engine {
  std::string program;
  std::vector<std::string> options;
  int demoEndStatus;  // woof reports a timed demo's figures through its error exit
};

class BossActionEngine : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    for (const std::string& program : {GetParam().program, kZdbsp})
      if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
  }

  // The level as its own slot's, with nodes.
  void MakeLevel(const BossLevel& level) {
    WriteFile(dir_ / "raw.wad", WadBytes(LevelLumps(level)));
    const ProgramResult nodes =
        RunProgram({kZdbsp, "-o", "boss.wad", "raw.wad"}, ProgramOptions{dir_.Path(), {}, 60});
    ASSERT_EQ(nodes.status, 0) << nodes.out << nodes.err;
  }

  ProgramResult Build(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }

  // The levels the demo finished, from the engine's levelstat.txt.
  std::string Play(const std::string& iwad, const std::string& pack, const std::string& map,
                   bool boom) {
    std::remove((dir_ / "levelstat.txt").c_str());
    WriteFile(dir_ / "walk.lmp", WalkingDemo(map, boom));
    std::vector<std::string> command{GetParam().program, "-iwad",    iwad,        "-file", pack,
                                     "-nosound",         "-nomusic", "-levelstat"};
    command.insert(command.end(), GetParam().options.begin(), GetParam().options.end());
    command.push_back("walk.lmp");
    const ProgramResult played = RunProgram(
        command,
        ProgramOptions{dir_.Path(),
                       {"HOME=" + home_.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                        "XDG_DATA_HOME=" + home_.Path(), "XDG_CONFIG_HOME=" + home_.Path()},
                       120});
    EXPECT_EQ(played.status, GetParam().demoEndStatus) << played.out << played.err;
    EXPECT_NE((played.out + played.err).find("gametics in"), std::string::npos)
        << played.out << played.err;
    return FinishedLevels(dir_ / "levelstat.txt");
  }

  TempFolder dir_;
  TempFolder home_;
};

TEST_P(BossActionEngine, AMovedBossLevelEndsWhenItsBossDies) {
  const std::string freedoom1 = kGamesFolder + "freedoom1.wad";
  const std::string freedoom2 = kGamesFolder + "freedoom2.wad";
  const struct {
    BossLevel level;
    const char* target;
    const std::string& iwad;
  } cases[] = {
      {{"E1M8", 3003, Barrier::kHighFloor}, "E1M1", freedoom1},  // Barons lower 666
      {{"E2M8", 16, Barrier::kNone}, "E1M1", freedoom1},         // the Cyberdemon ends it
      {{"E3M8", 7, Barrier::kNone}, "E1M1", freedoom1},          // the Spider ends it
      {{"E4M6", 16, Barrier::kClosedDoor}, "E1M1", freedoom1},   // the Cyberdemon opens 666
      {{"E4M8", 7, Barrier::kHighFloor}, "E1M1", freedoom1},     // the Spider lowers 666
      {{"MAP07", 67, Barrier::kHighFloor}, "MAP01", freedoom2},  // the Mancubi lower 666
      {{"MAP07", 68, Barrier::kPit, true}, "MAP01", freedoom2},  // the Arachnotrons raise 667
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.level.map) + " boss " + std::to_string(c.level.boss));
    ASSERT_EQ(access(c.iwad.c_str(), R_OK), 0) << c.iwad << " is missing: install freedoom";
    MakeLevel(c.level);
    const std::string slot = std::string(c.target) + "=boss.wad:" + c.level.map;
    const ProgramResult lump = Build({"--umapinfo", "-o", "lump.wad", slot});
    ASSERT_EQ(lump.status, 0) << lump.err;
    EXPECT_NE(lump.err.find("its UMAPINFO entry gives it as a bossaction"), std::string::npos)
        << lump.err;
    EXPECT_EQ(Play(c.iwad, "lump.wad", c.target, c.level.boom), std::string(c.target) + " ");
    // The same level without the lump cannot be finished in its new slot...
    ASSERT_EQ(Build({"-o", "plain.wad", slot}).status, 0);
    EXPECT_EQ(Play(c.iwad, "plain.wad", c.target, c.level.boom), "");
    // ...and in its own slot the engine's own rule ends it.
    ASSERT_EQ(Build({"-o", "own.wad", std::string(c.level.map) + "=boss.wad"}).status, 0);
    EXPECT_EQ(Play(c.iwad, "own.wad", c.level.map, c.level.boom), std::string(c.level.map) + " ");
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, BossActionEngine,
                         ::testing::Values(Engine{kDsdaDoom, {"-nodraw", "-fastdemo"}, 0},
                                           Engine{kWoof, {"-fastdemo"}, 255}),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param.program == kWoof ? std::string("Woof")
                                                              : std::string("DsdaDoom");
                         });

}  // namespace
}  // namespace cairnmill

// A level taken from another IWAD brings what the pack's IWAD lacks or holds otherwise, as
// a PWAD's level does; a level of the pack's own IWAD, under any name, brings nothing.
// Every level of freedm in a freedoom2 pack, and of freedoom2 in a freedm pack, is checked
// clean and loads in chocolate-doom -merge.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <future>

#include "support/resource_fixture.h"
#include "support/run_program.h"

namespace cairnmill {
namespace {

using namespace testing;

constexpr int kAlarmStatus = 128 + SIGALRM;

// The names of a WAD's lumps, in order.
std::vector<std::string> LumpNames(const std::string& wad) {
  std::vector<std::string> names;
  for (const ParsedEntry& entry : ParseWad(wad).entries) names.push_back(entry.Name());
  return names;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// A game of one texture and flat, and another IWAD whose MAP01 uses a texture of its own
// (made of its own patch), the game's texture and its own track.
class IwadSources : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir_ / "game.wad",
              WadBytes(Concat({DoomLevel("MAP01", {{"STARTAN"}}, {{"FLOOR0", "FLOOR0"}}),
                               {{"PNAMES", PnamesLump({"WALL1"})},
                                {"TEXTURE1", TextureLump({{"STARTAN", 64, 128, {{0}}}})},
                                {"WALL1", "wall-one"},
                                {"D_RUNNIN", "game-runnin"},
                                {"F_START", ""},
                                {"FLOOR0", FlatLump('f')},
                                {"F_END", ""}}}),
                       "IWAD"));
    WriteFile(dir_ / "other.wad",
              WadBytes(Concat({DoomLevel("MAP01", {{"STARTAN", "LOGO"}}, {{"FLOOR0", "FLOOR0"}}),
                               {{"PNAMES", PnamesLump({"WALL1", "LOGOP"})},
                                {"TEXTURE1", TextureLump({{"STARTAN", 64, 128, {{0}}},
                                                          {"LOGO", 64, 64, {{1}}}})},
                                {"WALL1", "wall-one"},
                                {"LOGOP", "logo-patch"},
                                {"D_RUNNIN", "other-runnin"},
                                {"F_START", ""},
                                {"FLOOR0", FlatLump('f')},
                                {"F_END", ""}}}),
                       "IWAD"));
    std::filesystem::create_symlink("game.wad", dir_ / "alias.wad");
  }
  ProgramResult Build(const std::vector<std::string>& slots) {
    std::vector<std::string> arguments{BuildTool(), "--with-resources", "--iwad", "game.wad",
                                       "-o",        "pack.wad"};
    arguments.insert(arguments.end(), slots.begin(), slots.end());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }
  TempFolder dir_;
};

TEST_F(IwadSources, AnotherIwadsLevelBringsWhatTheGameLacks) {
  const ProgramResult built = Build({"MAP01=other.wad"});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string pack = ReadFile(dir_ / "pack.wad");
  const std::vector<std::string> names = LumpNames(pack);
  for (const char* carried : {"TEXTURE1", "PNAMES", "LOGOP", "D_RUNNIN"})
    EXPECT_TRUE(Holds(names, carried)) << carried;
  // The texture the game holds alike stays the game's: only LOGO and its patch are new.
  const ParsedWad parsed = ParseWad(pack);
  for (const ParsedEntry& entry : parsed.entries) {
    if (entry.Name() == "PNAMES") {
      EXPECT_EQ(LumpBytes(pack, entry), PnamesLump({"WALL1", "LOGOP"}));
    }
  }
  const ProgramResult check = RunProgram({BuildTool(), "--check", "--iwad", "game.wad", "pack.wad"},
                                         ProgramOptions{dir_.Path(), {}, 60});
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(IwadSources, TheGamesOwnLevelBringsNothingUnderAnyName) {
  for (const char* source : {"MAP01=game.wad", "MAP01=./game.wad", "MAP01=alias.wad"}) {
    const ProgramResult built = Build({source, "MAP02=game.wad:MAP01"});
    ASSERT_EQ(built.status, 0) << source << built.err;
    const std::vector<std::string> names = LumpNames(ReadFile(dir_ / "pack.wad"));
    for (const char* left : {"TEXTURE1", "PNAMES", "D_RUNNIN", "WALL1"})
      EXPECT_FALSE(Holds(names, left)) << source << " carried " << left;
  }
}

// The engine's run of one level: still running after `seconds` means it loaded.
ProgramResult Play(const std::string& directory, const std::string& iwad, const std::string& pack,
                   const std::string& map) {
  TempFolder home;
  return RunProgram(
      {kChocolateDoom, "-iwad", iwad, "-merge", pack, "-warp", map, "-nosound", "-nomusic"},
      ProgramOptions{
          directory, {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, 3});
}

TEST(IwadSourcesEngine, EveryLevelOfTheOtherGamePlaysInChocolateDoom) {
  ASSERT_EQ(access(kChocolateDoom.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  const std::string freedoom2 = kGamesFolder + "freedoom2.wad";
  const std::string freedm = kGamesFolder + "freedm.wad";
  for (const std::string& iwad : {freedoom2, freedm})
    ASSERT_EQ(access(iwad.c_str(), R_OK), 0) << iwad << " is missing: install Debian's freedoom";
  TempFolder dir;
  // freedm's own textures (LOGO ...) and music into freedoom2; freedoom2's, some of which
  // freedm holds otherwise (SKINSYMB), renamed into freedm.
  const struct {
    std::string game;
    std::string source;
    std::vector<std::string> options;
  } packs[] = {{freedoom2, freedm, {}}, {freedm, freedoom2, {"--rename-clashes"}}};
  for (const auto& p : packs) {
    std::vector<std::string> build{BuildTool(), "--with-resources", "--iwad", p.game,
                                   "-o",        "pack.wad"};
    build.insert(build.end(), p.options.begin(), p.options.end());
    for (int map = 1; map <= 32; ++map) {
      const std::string name = (map < 10 ? "MAP0" : "MAP") + std::to_string(map);
      build.push_back(name + "=" + p.source + ":" + name);
    }
    const ProgramResult built = RunProgram(build, ProgramOptions{dir.Path(), {}, 120});
    ASSERT_EQ(built.status, 0) << p.source << built.err;
    const ProgramResult check = RunProgram({BuildTool(), "--check", "--iwad", p.game, "pack.wad"},
                                           ProgramOptions{dir.Path(), {}, 120});
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("32 levels checked against " + p.game + ", 0 lacking"),
              std::string::npos)
        << check.out;
    // Eight engines at a time: the machine is shared.
    for (int first = 1; first <= 32; first += 8) {
      std::vector<std::pair<int, std::future<ProgramResult>>> runs;
      for (int map = first; map < first + 8; ++map)
        runs.emplace_back(map, std::async(std::launch::async, [&, map] {
                            return Play(dir.Path(), p.game, "pack.wad", std::to_string(map));
                          }));
      for (auto& [map, run] : runs) {
        const ProgramResult result = run.get();
        EXPECT_EQ(result.status, kAlarmStatus)
            << p.source << " MAP" << map << " in " << p.game << ":\n"
            << result.out << result.err;
      }
    }
  }
}

}  // namespace
}  // namespace cairnmill

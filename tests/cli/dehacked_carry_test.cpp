// A level's DEHACKED carried: with --with-resources a level that places things only its
// source's patch defines brings that patch, with the sprites and sounds it names; two
// sources' patches merge into one DEHACKED, and a thing both change otherwise stops the
// build, naming both; a patch of the recipe's own is merged with them as one of theirs. In
// dsda-doom the things of both sources then spawn in one pack, counted by -levelstat. The
// engine and zdbsp are test dependencies (scripts/deps.sh).
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>

#include "support/exit_room.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kFreedoom2 = kGamesFolder + "freedoom2.wad";

std::string Patch(const std::string& blocks) {
  return "Patch File for DeHackEd v3.0\nDoom version = 21\nPatch format = 6\n\n" + blocks;
}

// A deaf thing of `type` in the far corner of the room's east half, facing the wall: it
// neither hears nor sees the player, who waits in the second level for a while.
std::string CornerThing(int type) {
  return Int16Bytes(480) + Int16Bytes(24) + Int16Bytes(0) + Int16Bytes(type) + Int16Bytes(15);
}

// The exit room with one more thing, and the lumps after the level.
std::vector<TestLump> RoomWith(int type, std::vector<TestLump> after) {
  std::vector<TestLump> lumps = ExitRoom("MAP01");
  for (TestLump& lump : lumps)
    if (lump.name == "THINGS") lump.data += CornerThing(type);
  lumps.insert(lumps.end(), after.begin(), after.end());
  return lumps;
}

std::vector<std::string> Named(const std::string& wad, std::string_view name) {
  std::vector<std::string> found;
  for (const ParsedEntry& entry : ParseWad(wad).entries)
    if (NameIs(entry.name, name)) found.push_back(LumpBytes(wad, entry));
  return found;
}

std::vector<std::string> LumpNames(const std::string& wad) {
  std::vector<std::string> names;
  for (const ParsedEntry& entry : ParseWad(wad).entries) names.push_back(entry.Name());
  return names;
}

class DehackedCarry : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kFreedoom2.c_str(), R_OK), 0) << kFreedoom2 << " is missing";
    WriteFile(dir_ / "blob.wad",
              WadBytes(RoomWith(20001, {{"DEHACKED", Patch("Thing 12 (Imp)\nID # = 20001\n\n"
                                                           "[SPRITES]\nTROO = BLOB\n"
                                                           "[SOUNDS]\nFIRSHT = BLOBHIT\n")},
                                        {"S_START", ""},
                                        {"BLOBA1", "blob sprite"},
                                        {"OTHRA1", "not named"},
                                        {"S_END", ""},
                                        {"DSBLOBHT", "not named either"},
                                        {"DSBLOBHIT", "x"}})));
    WriteFile(dir_ / "horn.wad",
              WadBytes(RoomWith(20002, {{"DEHACKED", Patch("Thing 13 (Demon)\nID # = 20002\n")}})));
    WriteFile(dir_ / "rival.wad",
              WadBytes(RoomWith(20001, {{"DEHACKED", Patch("Thing 12 (Imp)\nID # = 20001\n"
                                                           "Hit points = 500\n")}})));
    WriteFile(dir_ / "plain.wad", WadBytes(RoomWith(3001, {{"DEHACKED", Patch("Thing 12 (Imp)\n"
                                                                              "Speed = 9\n")}})));
  }
  ProgramResult Build(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir_.Path(), {}, 60});
  }
  TempFolder dir_;
};

TEST_F(DehackedCarry, TwoSourcesPatchesMergeIntoOne) {
  const ProgramResult built = Build({"--with-resources", "--iwad", kFreedoom2, "-o", "pack.wad",
                                     "MAP01=blob.wad", "MAP02=horn.wad:MAP01"});
  ASSERT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(built.err.find("DEHACKED, which is not in the pack"), std::string::npos) << built.err;
  const std::string pack = ReadFile(dir_ / "pack.wad");
  const std::vector<std::string> patches = Named(pack, "DEHACKED");
  ASSERT_EQ(patches.size(), 1u);
  for (const char* change : {"Thing 12 (Imp)\nID # = 20001\n", "Thing 13 (Demon)\nID # = 20002\n",
                             "[SPRITES]\nTROO = BLOB\n"})
    EXPECT_NE(patches[0].find(change), std::string::npos) << patches[0];
  // The sprites and sounds the patch names come along; the rest of the source stays.
  const std::vector<std::string> names = LumpNames(pack);
  for (const char* name : {"SS_START", "BLOBA1", "SS_END"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  for (const char* name : {"OTHRA1", "DSBLOBHT"})
    EXPECT_EQ(std::find(names.begin(), names.end(), name), names.end()) << name;

  // Without resources the patch stays behind, and the build says so.
  const ProgramResult bare = Build({"-o", "bare.wad", "MAP01=blob.wad", "MAP02=horn.wad:MAP01"});
  ASSERT_EQ(bare.status, 0) << bare.err;
  EXPECT_NE(bare.err.find("thing types 20001 are defined only by its source's DEHACKED"),
            std::string::npos)
      << bare.err;
  EXPECT_TRUE(Named(ReadFile(dir_ / "bare.wad"), "DEHACKED").empty());
  // A level that places only the game's things brings no patch.
  ASSERT_EQ(
      Build({"--with-resources", "--iwad", kFreedoom2, "-o", "own.wad", "MAP01=plain.wad"}).status,
      0);
  EXPECT_TRUE(Named(ReadFile(dir_ / "own.wad"), "DEHACKED").empty());
}

TEST_F(DehackedCarry, TwoPatchesThatChangeOneThingOtherwiseStopTheBuild) {
  const ProgramResult built = Build({"--with-resources", "--iwad", kFreedoom2, "-o", "pack.wad",
                                     "MAP01=blob.wad", "MAP02=rival.wad:MAP01"});
  EXPECT_EQ(built.status, 1);
  EXPECT_EQ(built.err,
            "cairnmill-build: the DEHACKED patches of blob.wad and rival.wad both change Thing "
            "12, otherwise: a pack can carry only one of them\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "pack.wad"));
}

// A recipe's own DEHACKED (`lump DEHACKED = FILE`, or --lump) joins the patches the levels
// bring as one of theirs: what it changes beside them is added, what it changes alike is
// kept once, and a change it makes otherwise stops the build, naming its line and the
// source; it no longer replaces them, which left the levels' own things undefined.
TEST_F(DehackedCarry, TheRecipesOwnPatchMergesWithTheCarriedOnes) {
  WriteFile(dir_ / "mine.deh", Patch("Thing 14 (Baron)\nSpeed = 12\n\n[STRINGS]\n"
                                     "HUSTR_1 = Level one\n"));
  WriteFile(dir_ / "alike.deh", Patch("Thing 12 (Imp)\nID # = 20001\n"));
  WriteFile(dir_ / "rival.deh", Patch("Thing 12 (Imp)\nID # = 20001\nHit points = 500\n"));
  const struct {
    std::vector<std::string> recipe;  // the slot file's import lines, or options
    std::vector<std::string> held;    // what the pack's one DEHACKED then holds
  } cases[] = {
      {{"lump DEHACKED = mine.deh"},
       {"Thing 12 (Imp)\nID # = 20001\n", "Thing 14 (Baron)\nSpeed = 12\n",
        "[STRINGS]\nHUSTR_1 = Level one\n", "[SPRITES]\nTROO = BLOB\n"}},
      {{"--lump", "DEHACKED=mine.deh"},
       {"Thing 12 (Imp)\nID # = 20001\n", "Thing 14 (Baron)\nSpeed = 12\n"}},
      {{"lump DEHACKED = alike.deh"}, {"Thing 12 (Imp)\nID # = 20001\n"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recipe.front());
    std::vector<std::string> arguments{"--with-resources", "--iwad", kFreedoom2, "-o", "pack.wad"};
    if (c.recipe.front().starts_with("--")) {
      arguments.insert(arguments.end(), c.recipe.begin(), c.recipe.end());
      arguments.push_back("MAP01=blob.wad");
    } else {
      WriteFile(dir_ / "pack.txt", "MAP01=blob.wad\n" + c.recipe.front() + "\n");
      arguments.insert(arguments.end(), {"--slots", "pack.txt"});
    }
    const ProgramResult built = Build(arguments);
    ASSERT_EQ(built.status, 0) << built.err;
    const std::vector<std::string> patches = Named(ReadFile(dir_ / "pack.wad"), "DEHACKED");
    ASSERT_EQ(patches.size(), 1u);
    for (const std::string& change : c.held)
      EXPECT_NE(patches[0].find(change), std::string::npos) << change << " in:\n" << patches[0];
    const size_t first = patches[0].find("Thing 12 (Imp)");
    EXPECT_EQ(patches[0].find("Thing 12 (Imp)", first + 1), std::string::npos) << patches[0];
  }

  // A change made otherwise: nothing is written, and the words name the line and the source.
  WriteFile(dir_ / "pack.txt", "MAP01=blob.wad\nlump DEHACKED = rival.deh\n");
  const ProgramResult clash =
      Build({"--with-resources", "--iwad", kFreedoom2, "-o", "clash.wad", "--slots", "pack.txt"});
  EXPECT_EQ(clash.status, 1);
  EXPECT_EQ(clash.err,
            "cairnmill-build: the DEHACKED patches of blob.wad and pack.txt:2 (rival.deh) both "
            "change Thing 12, otherwise: a pack can carry only one of them\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "clash.wad"));

  // Without a carried patch the recipe's is the pack's, as it is.
  const ProgramResult alone = Build({"--with-resources", "--iwad", kFreedoom2, "-o", "own.wad",
                                     "--lump", "DEHACKED=rival.deh", "MAP01=plain.wad"});
  ASSERT_EQ(alone.status, 0) << alone.err;
  EXPECT_EQ(Named(ReadFile(dir_ / "own.wad"), "DEHACKED"),
            std::vector<std::string>{ReadFile(dir_ / "rival.deh")});
}

// The monsters each level counts, from dsda-doom's levelstat.txt: "MAP01 0/1 MAP02 0/1 ".
std::string Kills(const std::string& path) {
  std::string kills;
  std::istringstream stats(ReadFile(path));
  for (std::string line; std::getline(stats, line);) {
    const size_t k = line.find("K: ");
    if (k == std::string::npos) continue;
    kills += line.substr(0, line.find(' ')) + " " +
             line.substr(k + 3, line.find(' ', k + 3) - k - 3) + " ";
  }
  return kills;
}

// A Doom 1.9 demo of MAP01: walk east onto the exit, press use through the intermission,
// and the same in MAP02.
std::string TwoLevelDemo() {
  std::string demo{'\x6D', 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
  for (int level = 0; level < 2; ++level) {
    for (int tic = 0; tic < 100; ++tic) demo += std::string{50, 0, 0, 0};
    for (int tic = 0; tic < 350; ++tic) demo += std::string{0, 0, 0, tic % 20 == 0 ? '\x02' : '\0'};
  }
  return demo + '\x80';
}

TEST_F(DehackedCarry, BothSourcesThingsSpawnInDsdaDoom) {
  for (const std::string& program : {kDsdaDoom, kZdbsp})
    if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
  // Each source's patch gives a monster of the game a number of its own.
  const struct {
    const char* name;
    int type;
    const char* patch;
  } sources[] = {{"imp.wad", 20001, "Thing 12 (Imp)\nID # = 20001\n"},
                 {"demon.wad", 20002, "Thing 13 (Demon)\nID # = 20002\n"}};
  for (const auto& source : sources) {
    WriteFile(dir_ / "raw.wad",
              WadBytes(RoomWith(source.type, {{"DEHACKED", Patch(source.patch)}})));
    const ProgramResult nodes =
        RunProgram({kZdbsp, "-o", source.name, "raw.wad"}, ProgramOptions{dir_.Path(), {}, 60});
    ASSERT_EQ(nodes.status, 0) << nodes.out << nodes.err;
  }
  WriteFile(dir_ / "walk.lmp", TwoLevelDemo());
  TempFolder home;
  const auto play = [&](const std::string& pack) {
    std::remove((dir_ / "levelstat.txt").c_str());
    const ProgramResult played = RunProgram(
        {kDsdaDoom, "-iwad", kFreedoom2, "-file", pack, "-nosound", "-nomusic", "-levelstat",
         "-nodraw", "-fastdemo", "walk.lmp"},
        ProgramOptions{dir_.Path(),
                       {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy",
                        "XDG_DATA_HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path()},
                       120});
    EXPECT_EQ(played.status, 0) << played.out << played.err;
    return Kills(dir_ / "levelstat.txt");
  };
  const std::vector<std::string> slots{"MAP01=imp.wad", "MAP02=demon.wad:MAP01"};
  std::vector<std::string> carried{"--with-resources", "--iwad", kFreedoom2, "-o", "carried.wad"};
  carried.insert(carried.end(), slots.begin(), slots.end());
  ASSERT_EQ(Build(carried).status, 0);
  std::vector<std::string> bare{"-o", "bare.wad"};
  bare.insert(bare.end(), slots.begin(), slots.end());
  ASSERT_EQ(Build(bare).status, 0);
  EXPECT_EQ(play("carried.wad"), "MAP01 0/1 MAP02 0/1 ");
  // Without the patches the engine knows neither number and spawns nothing there.
  EXPECT_EQ(play("bare.wad"), "MAP01 0/0 MAP02 0/0 ");
  // A patch of the recipe's own joins theirs: both numbers still spawn their things.
  WriteFile(dir_ / "mine.deh", Patch("Thing 14 (Baron)\nSpeed = 12\n"));
  carried[4] = "mine.wad";
  carried.insert(carried.end(), {"--lump", "DEHACKED=mine.deh"});
  ASSERT_EQ(Build(carried).status, 0);
  EXPECT_EQ(play("mine.wad"), "MAP01 0/1 MAP02 0/1 ");
}

}  // namespace
}  // namespace cairnmill

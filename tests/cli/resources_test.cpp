// cairnmill-build --with-resources on PWADs that DeuTex made: the pack plays in
// chocolate-doom (-merge) and dsda-doom (-file) on every carried level and on the
// game's own, while the pack without its resources stops chocolate-doom; DeuTex reads
// the merged tables back; --check, --strict and --list report what levels need.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <iterator>
#include <map>
#include <regex>

#include "support/deutex_fixture.h"
#include "support/resource_fixture.h"
#include "support/run_program.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kChocolate = "/usr/games/chocolate-doom";
const std::string kDsda = "/usr/games/dsda-doom";
// A process ended by a signal is commonly reported as 128 plus the signal number; SIGALRM is 14 on
// Linux, which gives 142. The engine tests read this status as "still running when the time was
// up" and any other as "the engine ended by itself".
constexpr int kAlarmStatus = 128 + SIGALRM;

class Resources : public ::testing::Test {
 protected:
  // DeuTex and the builds run once for all the tests here.
  static void SetUpTestSuite() {
    // The folder has to exist first: the workshop is constructed on its path, and Build() and At()
    // dereference directory_.
    directory_ = new TempFolder;
    workshop_ = new DeutexWorkshop(directory_->Path());
    // Returning here, or after the Ok() test below, leaves packed_ and bare_ null. SetUp() repeats
    // both tests in the same order before it touches them.
    if (!workshop_->Installed()) return;
    // Both WADs define a texture CMTEXA, but from different patches (CMPATA and CMPATB), which
    // makes the one clash the tests rely on. The flats have different names, so they must come
    // through unrenamed.
    workshop_->Build(
        {"first.wad", "MAP01", "CMTEXA", "CMPATA", "ag128_1", "CMFLATA", "aqf001", "D_STALKS"});
    workshop_->Build({"second.wad", "MAP02", "CMTEXA", "CMPATB", "amod1", "CMFLATB", "aqf002", ""});
    if (!workshop_->Ok()) return;
    // MAP01 comes first, so first.wad keeps the name CMTEXA and the texture of second.wad becomes
    // CMTEXA01; several tests below expect exactly that.
    packed_ = new ProgramResult(Build({"--with-resources", "--rename-clashes", "--iwad", kFreedoom2,
                                       "-o", "pack.wad", "MAP01=first.wad", "MAP02=second.wad"}));
    bare_ = new ProgramResult(Build({"-o", "bare.wad", "MAP01=first.wad", "MAP02=second.wad"}));
  }
  // Also runs after an early return from SetUpTestSuite(), when packed_ and bare_ are still null;
  // deleting a null pointer does nothing. The folder goes last because the workshop was set up on
  // its path.
  static void TearDownTestSuite() {
    delete packed_;
    delete bare_;
    delete workshop_;
    delete directory_;
  }

  // The order matters: Ok() is asked only once DeuTex is known to be installed, and packed_ and
  // bare_ are dereferenced only after both tests have passed. A missing DeuTex skips the test,
  // while a failed fixture build fails it with the program's own message.
  void SetUp() override {
    if (!workshop_->Installed()) GTEST_SKIP() << workshop_->Problem();
    ASSERT_TRUE(workshop_->Ok()) << workshop_->Problem();
    ASSERT_EQ(packed_->status, 0) << packed_->err;
    ASSERT_EQ(bare_->status, 0) << bare_->err;
  }

  // Runs the tool with the shared folder as its working directory, so tests can pass bare names
  // such as pack.wad and look at the same files through At(). The limit is 120 seconds.
  static ProgramResult Build(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{directory_->Path(), {}, 120});
  }
  // An engine without sound or window, its files in a private home, stopped after
  // `seconds`: still running then means the level loaded.
  static ProgramResult Engine(const std::string& engine, std::vector<std::string> arguments,
                              int seconds = 4) {
    // Each call gets its own home, so engines running at the same time share no configuration or
    // saved files. The folder lives until RunProgram has returned, since the return value is
    // computed before locals are destroyed.
    TempFolder home;
    // The common options go in front, so the caller's arguments, such as -merge and -warp, follow
    // them.
    arguments.insert(arguments.begin(), {engine, "-iwad", kFreedoom2, "-nosound", "-nomusic"});
    return RunProgram(arguments, ProgramOptions{directory_->Path(),
                                                {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy",
                                                 "SDL_AUDIODRIVER=dummy"},
                                                seconds});
  }
  static std::string At(const std::string& name) { return *directory_ / name; }

  static TempFolder* directory_;
  static DeutexWorkshop* workshop_;
  static ProgramResult* packed_;
  static ProgramResult* bare_;
};

// Null until SetUpTestSuite() fills them, which is what makes the deletes in TearDownTestSuite()
// valid after a setup that stopped halfway.
TempFolder* Resources::directory_ = nullptr;
DeutexWorkshop* Resources::workshop_ = nullptr;
ProgramResult* Resources::packed_ = nullptr;
ProgramResult* Resources::bare_ = nullptr;

TEST_F(Resources, ThePackPlaysInBothEnginesOnItsLevelsAndTheGamesOwn) {
  ASSERT_EQ(access(kChocolate.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  ASSERT_EQ(access(kDsda.c_str(), X_OK), 0) << "install Debian's dsda-doom";
  struct Run {
    std::string what;
    std::future<ProgramResult> result;
  };
  // All six engine runs are started before any result is awaited. Each is expected to use up its
  // full 4 seconds, so together they take about 4 seconds rather than 24.
  std::vector<Run> runs;
  // MAP03 is the game's own level, played with the pack's tables.
  for (const char* map : {"1", "2", "3"}) {
    // std::launch::async forces a thread at once; the default policy could put the run off until
    // get() and make the runs sequential. Capturing map by value copies a pointer to a string
    // literal, which stays valid after the loop has moved on.
    runs.push_back(
        {std::string("chocolate-doom -merge, map ") + map, std::async(std::launch::async, [map] {
           return Engine(kChocolate, {"-merge", "pack.wad", "-warp", map});
         })});
    runs.push_back(
        {std::string("dsda-doom -file, map ") + map, std::async(std::launch::async, [map] {
           return Engine(kDsda, {"-file", "pack.wad", "-warp", map});
         })});
  }
  // A future gives its result only once, so it is moved into a local. The checks are EXPECT, so
  // one failing run does not hide the results of the others.
  for (Run& run : runs) {
    const ProgramResult result = run.result.get();
    EXPECT_EQ(result.status, kAlarmStatus) << run.what << "\n" << result.out << result.err;
    // Surviving until the alarm is not enough: an engine may report a missing resource and carry
    // on.
    EXPECT_EQ((result.out + result.err).find("not found"), std::string::npos) << run.what;
  }
}

// The lumps of one level of a pack, by name, read independently of the builder.
std::map<std::string, std::string> LevelLumps(const std::string& wad, const std::string& map) {
  const ParsedWad parsed = ParseWad(wad);
  std::map<std::string, std::string> lumps;
  // An absent map gives an empty result, and if a map or lump name occurs twice the later lump
  // wins. The marker itself is left out, and level.end is one past the last lump.
  for (size_t i = 0; i < parsed.entries.size(); ++i) {
    if (parsed.entries[i].Name() != map) continue;
    const ParsedLevel level = LevelAt(parsed, i);
    for (size_t j = level.marker + 1; j < level.end; ++j) {
      lumps[parsed.entries[j].Name()] = LumpBytes(wad, parsed.entries[j]);
    }
  }
  return lumps;
}

size_t CountName(const std::string& lump, const std::string& name) {
  size_t count = 0;
  // Searches for the name as NameField() lays it out, not for the bare text: a plain search for
  // CMTEXA would also hit CMTEXA01, and the test below could not tell the two apart.
  for (size_t at = lump.find(NameField(name)); at != std::string::npos;
       at = lump.find(NameField(name), at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(Resources, TheRenamedTextureIsWhatTheSecondLevelNowUsesAndTheTrackTravels) {
  const std::string pack = ReadFile(At("pack.wad"));
  const std::string second = ReadFile(At("second.wad"));
  const auto before = LevelLumps(second, "MAP02");
  const auto after = LevelLumps(pack, "MAP02");
  // Equal sizes are required before the lumps are compared by name; at() throws if one is missing.
  ASSERT_EQ(after.size(), before.size());
  // The count must be above zero, or the two comparisons after it would hold for a level that
  // never used the texture.
  const size_t uses = CountName(before.at("SIDEDEFS"), "CMTEXA");
  EXPECT_GT(uses, 0u);
  EXPECT_EQ(CountName(after.at("SIDEDEFS"), "CMTEXA"), 0u);
  EXPECT_EQ(CountName(after.at("SIDEDEFS"), "CMTEXA01"), uses);
  // Only SIDEDEFS holds texture names, so the rename must leave the other lumps as they were.
  EXPECT_EQ(after.at("SECTORS"), before.at("SECTORS")) << "its flat did not clash";
  EXPECT_EQ(after.at("LINEDEFS"), before.at("LINEDEFS"));
  // The first level is copied as it was, and its own track plays in its slot.
  EXPECT_EQ(LevelLumps(pack, "MAP01"), LevelLumps(ReadFile(At("first.wad")), "MAP01"));
  const ParsedWad parsed = ParseWad(pack);
  // The lump is found by the name of the MAP01 slot's track but judged by its bytes, which must be
  // those of the track extracted as d_stalks.mid. The ASSERT keeps the end iterator from being
  // dereferenced.
  const auto music = std::find_if(parsed.entries.begin(), parsed.entries.end(),
                                  [](const ParsedEntry& e) { return e.Name() == "D_RUNNIN"; });
  ASSERT_NE(music, parsed.entries.end());
  EXPECT_EQ(LumpBytes(pack, *music), ReadFile(workshop_->Extracted("musics/d_stalks.mid")));
}

TEST_F(Resources, UmapinfoNamesTheTrackCarriedUnderTheNewSlotsLump) {
  const ProgramResult built = Build({"--with-resources", "--umapinfo", "--iwad", kFreedoom2, "-o",
                                     "moved.wad", "MAP05=first.wad:MAP01"});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string pack = ReadFile(At("moved.wad"));
  const ParsedWad parsed = ParseWad(pack);
  std::map<std::string, std::string> lumps;
  for (const ParsedEntry& entry : parsed.entries) lumps[entry.Name()] = LumpBytes(pack, entry);
  // The level moves from MAP01 to MAP05, so its track must appear under the new slot's name. The
  // ASSERT also keeps at() from throwing on the next line.
  ASSERT_TRUE(lumps.contains("D_DOOM")) << "MAP05 plays D_DOOM";
  EXPECT_EQ(lumps.at("D_DOOM"), ReadFile(workshop_->Extracted("musics/d_stalks.mid")));
  // The track must not be carried a second time under the name belonging to MAP01.
  EXPECT_FALSE(lumps.contains("D_RUNNIN"));
  ASSERT_TRUE(lumps.contains("UMAPINFO"));
  EXPECT_NE(lumps.at("UMAPINFO").find("music = \"D_DOOM\""), std::string::npos)
      << lumps.at("UMAPINFO");
}

// Every file a build reads is opened once, whatever reads it: the level copies, the
// resources, the UMAPINFO plan, the slot warnings and the IWAD check. A file replaced
// during the build cannot put two versions of it into the pack.
TEST_F(Resources, EachFileIsOpenedOnceInABuild) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed (Debian: strace)";
  // strace can be installed and still be refused the right to trace, for example in a container. A
  // trial run on /bin/true turns that into a skip instead of a failure of the build under test.
  const ProgramResult probe = RunProgram({strace, "-f", "-qq", "-o", "/dev/null", "/bin/true"});
  if (probe.status != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.err;
  const std::string trace = At("opens.log");
  // The slots are picked so that files have several uses: first.wad fills MAP01 and MAP03, and
  // Freedoom is both the --iwad and the source of MAP04. The trace goes to its own file, so it
  // does not mix with the tool's standard error.
  const ProgramResult traced = RunProgram(
      {strace, "-f", "-qq", "-e", "trace=open,openat", "-o", trace, BuildTool(), "--with-resources",
       "--rename-clashes", "--umapinfo", "--iwad", kFreedoom2, "-o", "once.wad", "MAP01=first.wad",
       "MAP02=second.wad", "MAP03=first.wad:MAP01", "MAP04=" + kFreedoom2 + ":MAP04"},
      // LeakSanitizer cannot run under ptrace; the sanitizer build's other tests look
      // for leaks.
      ProgramOptions{directory_->Path(), {"ASAN_OPTIONS=detect_leaks=0"}, 120});
  ASSERT_EQ(traced.status, 0) << traced.err;
  const std::string log = ReadFile(trace);
  for (const std::string name : {"first.wad", "second.wad", "freedoom2.wad"}) {
    // Matches the quoted file name with or without a folder before it: "first.wad" and
    // "/some/folder/first.wad" count, "myfirst.wad" does not. The dot is escaped so that it stands
    // only for itself. Failed opens count as well, since only the name is looked at.
    const std::regex opened("\"([^\"]*/)?" + std::regex_replace(name, std::regex("\\."), "\\.") +
                            "\"");
    const auto opens =
        std::distance(std::sregex_iterator(log.begin(), log.end(), opened), std::sregex_iterator());
    EXPECT_EQ(opens, 1) << name << "\n" << log;
  }
}

// A source's texture tables are read when the plan first asks for a texture: one that
// does not fit its lump still fails the build, named by its source, and writes nothing.
// Levels of an IWAD bring nothing, so their pack is the plain build's.
TEST_F(Resources, ADamagedTableIsNamedByItsSourceAndTheGamesOwnLevelsBringNothing) {
  // The sidedef uses CMTEXA, which gives the build a reason to read this source's texture table at
  // all.
  std::vector<TestLump> lumps =
      DoomLevel("MAP01", {{"-", "-", "CMTEXA"}}, {{"FLOOR0_1", "CEIL1_1"}});
  // The lump is nothing but a count of 1000, with no entries after it.
  lumps.push_back({"TEXTURE1", Int32Bytes(1000)});
  WriteFile(At("damaged.wad"), WadBytes(lumps));
  const ProgramResult damaged = Build(
      {"--with-resources", "--iwad", kFreedoom2, "-o", "damaged-pack.wad", "MAP01=damaged.wad"});
  EXPECT_EQ(damaged.status, 1);
  EXPECT_NE(damaged.err.find("damaged.wad: TEXTURE1: count 1000 does not fit the lump"),
            std::string::npos)
      << damaged.err;
  EXPECT_FALSE(std::filesystem::exists(At("damaged-pack.wad")));

  // The pack's IWAD's levels, in other slots (another IWAD's bring what they use:
  // iwad_sources_test).
  std::vector<std::string> slots;
  // The last digit of the slot picks the source level: MAP01 takes MAP11, MAP02 takes MAP12 and
  // MAP03 takes MAP13. Source and slot thus differ, and the same list goes to both builds.
  for (const char* map : {"MAP01", "MAP02", "MAP03"})
    slots.push_back(std::string(map) + "=" + kFreedoom2 + ":MAP1" + std::string(1, map[4]));
  std::vector<std::string> withResources{"--with-resources", "--iwad", kFreedoom2, "-o",
                                         "iwad-levels.wad"};
  std::vector<std::string> plain{"-o", "plain-levels.wad"};
  withResources.insert(withResources.end(), slots.begin(), slots.end());
  plain.insert(plain.end(), slots.begin(), slots.end());
  ASSERT_EQ(Build(withResources).status, 0);
  ASSERT_EQ(Build(plain).status, 0);
  // Comparing whole files also catches an extra table, marker or track, not just a changed level.
  EXPECT_EQ(ReadFile(At("iwad-levels.wad")), ReadFile(At("plain-levels.wad")));
}

TEST_F(Resources, WithoutItsResourcesTheLevelStopsChocolateDoom) {
  ASSERT_EQ(access(kChocolate.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  // Here the engine must stop by itself, so the limit is 20 seconds instead of 4. With too short a
  // limit, a slow start would end in the alarm and look like a level that loaded.
  const ProgramResult result = Engine(kChocolate, {"-merge", "bare.wad", "-warp", "1"}, 20);
  EXPECT_NE(result.status, kAlarmStatus);
  EXPECT_NE(result.err.find("not found"), std::string::npos) << result.out << result.err;
}

TEST_F(Resources, DeutexReadsTheMergedTables) {
  const ProgramResult listing = workshop_->Run({"-wadir", At("pack.wad")});
  EXPECT_EQ(listing.status, 0) << listing.out << listing.err;
  for (const char* lump : {"TEXTURE1", "PNAMES", "CMPATA", "CMPATB", "CMFLATA", "CMFLATB"}) {
    EXPECT_NE(listing.out.find(lump), std::string::npos) << lump;
  }
  // The extraction runs in the shared folder, so the relative name readback given to DeuTex is the
  // folder created here.
  std::filesystem::create_directories(At("readback"));
  const ProgramResult extract =
      workshop_->Run({"-dir", "readback", "-textures", "-xtract", "pack.wad"}, directory_->Path());
  EXPECT_EQ(extract.status, 0) << extract.out << extract.err;
  const std::string textures = ReadFile(At("readback/textures/texture1.txt"));
  // The trailing space tells the first level's texture from CMTEXA01, which would match the bare
  // name too.
  EXPECT_NE(textures.find("CMTEXA "), std::string::npos);
  EXPECT_NE(textures.find("CMTEXA01"), std::string::npos) << "the second's, renamed";
  // A TEXTURE1 in a PWAD replaces the game's whole table, so the merged one has to repeat the
  // game's textures or its own levels would lose theirs.
  EXPECT_NE(textures.find("STARTAN3"), std::string::npos) << "the game's own, kept";
}

TEST_F(Resources, AClashIsAnErrorNamingBothSourcesUnlessRenamed) {
  // The same sources and slots as pack.wad, only without --rename-clashes.
  const ProgramResult result = Build({"--with-resources", "--iwad", kFreedoom2, "-o", "clash.wad",
                                      "MAP01=first.wad", "MAP02=second.wad"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("texture CMTEXA differs between first.wad (used by MAP01) and "
                            "second.wad (used by MAP02)"),
            std::string::npos)
      << result.err;
  EXPECT_FALSE(std::filesystem::exists(At("clash.wad")));
}

TEST_F(Resources, TheGameMustBeAnIwadAndTexturesNeedIt) {
  const ProgramResult notGame =
      Build({"--with-resources", "--iwad", "second.wad", "-o", "out.wad", "MAP01=first.wad"});
  EXPECT_EQ(notGame.status, 1);
  EXPECT_NE(notGame.err.find("second.wad is not an IWAD"), std::string::npos) << notGame.err;
  const ProgramResult noGame = Build({"--with-resources", "-o", "out.wad", "MAP01=first.wad"});
  EXPECT_EQ(noGame.status, 1);
  EXPECT_NE(noGame.err.find("needs the game's IWAD (--iwad FILE)"), std::string::npos)
      << noGame.err;
  // Both failing commands name out.wad, so this one check covers the two of them.
  EXPECT_FALSE(std::filesystem::exists(At("out.wad")));
}

TEST_F(Resources, CheckFindsWhatThePackLacksAndNothingWhenItCarriesIt) {
  const ProgramResult bare = Build({"--check", "--iwad", kFreedoom2, "bare.wad"});
  EXPECT_EQ(bare.status, 1) << bare.err;
  EXPECT_NE(bare.out.find("bare.wad: MAP01: missing textures CMTEXA; flats CMFLATA"),
            std::string::npos)
      << bare.out;
  EXPECT_NE(bare.out.find("MAP02: missing textures CMTEXA; flats CMFLATB"), std::string::npos);

  // pack.wad holds the same two levels as bare.wad, so the different result comes from the
  // resources it carries.
  const ProgramResult packed = Build({"--check", "--iwad", kFreedoom2, "pack.wad"});
  EXPECT_EQ(packed.status, 0) << packed.out << packed.err;

  ASSERT_EQ(Build({"-o", "freedoom.wad", "MAP01=" + kFreedoom2, "MAP07=" + kFreedoom2 + ":MAP30",
                   "MAP02=" + kFreedoom2 + ":MAP12"})
                .status,
            0);
  const ProgramResult freedoom = Build({"--check", "--iwad", kFreedoom2, "freedoom.wad"});
  EXPECT_EQ(freedoom.status, 0) << freedoom.out << freedoom.err;
  EXPECT_NE(freedoom.out.find("3 levels checked"), std::string::npos) << freedoom.out;
}

TEST_F(Resources, FreedoomTwosOwnLevelsCheckCleanAgainstIt) {
  // MAP13 and MAP24 hold things of type 32000 with no skill bit, which no engine spawns.
  std::vector<std::string> slots{"-o", "all.wad"};
  // Pads the number to two digits: 9 gives MAP09 and 10 gives MAP10. No source level is named
  // after the file, since each one stays in the slot of its own name.
  for (int map = 1; map <= 32; ++map)
    slots.push_back((map < 10 ? "MAP0" : "MAP") + std::to_string(map) + "=" + kFreedoom2);
  ASSERT_EQ(Build(slots).status, 0);
  const ProgramResult check = Build({"--check", "--iwad", kFreedoom2, "all.wad"});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
  EXPECT_NE(check.out.find("32 levels checked"), std::string::npos) << check.out;
  // The leading comma and space matter: without them "10 lacking" would match as well.
  EXPECT_NE(check.out.find(", 0 lacking"), std::string::npos) << check.out;
}

TEST_F(Resources, StrictFailsABuildThatLacksResourcesBeforeWritingIt) {
  const ProgramResult result =
      Build({"--strict", "--iwad", kFreedoom2, "-o", "strict.wad", "MAP01=first.wad"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("MAP01: missing textures CMTEXA; flats CMFLATA"), std::string::npos)
      << result.err;
  // This has to stay before the next build, which writes the same strict.wad.
  EXPECT_FALSE(std::filesystem::exists(At("strict.wad")));
  const ProgramResult carried = Build({"--strict", "--with-resources", "--iwad", kFreedoom2, "-o",
                                       "strict.wad", "MAP01=first.wad"});
  EXPECT_EQ(carried.status, 0) << carried.err;
}

TEST_F(Resources, ListCountsTheTexturesAndFlatsALevelUsesAndHowManyAreItsOwn) {
  const ProgramResult result = Build({"--list", "first.wad"});
  EXPECT_EQ(result.status, 0) << result.err;
  // DeuTex's TEXTURE1 repeats the game's, so every texture is the WAD's own.
  EXPECT_NE(result.out.find("flats (1 own)"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("textures ("), std::string::npos) << result.out;
}

// A UDMF level of a small PWAD whose one texture is its own: MYTEX, made of patch MYPATCH.
std::vector<TestLump> UdmfMod(const std::string& patchBytes) {
  // The TEXTMAP must stay at index 1, where the test below picks it out. Only the bytes of MYPATCH
  // depend on the argument, so two such WADs agree in level and texture definition and clash
  // through the patch contents alone.
  return {{"MAP01", ""},
          {"TEXTMAP",
           "namespace = \"doom\";\nthing { x = 0.0; y = 0.0; type = 1; }\n"
           "sidedef { sector = 0; texturemiddle = \"MYTEX\"; }\n"
           "sector { texturefloor = \"FLOOR0_1\"; textureceiling = \"F_SKY1\"; }\n"},
          {"ENDMAP", ""},
          {"PNAMES", PnamesLump({"MYPATCH"})},
          {"TEXTURE1", TextureLump({{"MYTEX", 64, 64, {{0}}}})},
          {"MYPATCH", patchBytes}};
}

// A plain TEST, because the sources are made in memory and DeuTex is not needed; only Freedoom has
// to be there.
TEST(ResourcesUdmf, ARenamedTextureIsRewrittenInTheSecondLevelsTextmap) {
  if (access(kFreedoom2.c_str(), R_OK) != 0) GTEST_SKIP() << kFreedoom2 << " missing";
  TempFolder dir;
  WriteFile(dir / "one.wad", WadBytes(UdmfMod("first patch")));
  WriteFile(dir / "two.wad", WadBytes(UdmfMod("second patch")));
  const ProgramResult built =
      RunProgram({BuildTool(), "--with-resources", "--rename-clashes", "--iwad", kFreedoom2, "-o",
                  "pack.wad", "MAP01=one.wad", "MAP02=two.wad:MAP01"},
                 ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string pack = ReadFile(dir / "pack.wad");
  const ParsedWad parsed = ParseWad(pack);
  std::vector<std::string> textmaps;
  for (const ParsedEntry& entry : parsed.entries) {
    if (entry.Name() == "TEXTMAP") textmaps.push_back(LumpBytes(pack, entry));
  }
  ASSERT_EQ(textmaps.size(), 2u);
  // The textmaps are collected in pack order, so index 0 is MAP01, which must be untouched.
  // UdmfMod("") serves as the reference because the TEXTMAP does not depend on the patch bytes.
  EXPECT_EQ(textmaps[0], UdmfMod("")[1].data);
  std::string renamed = UdmfMod("")[1].data;
  // The 7 characters replaced are MYTEX and its two quotes. The new name makes the text two bytes
  // longer, so the expected TEXTMAP differs in length as well as in content.
  renamed.replace(renamed.find("\"MYTEX\""), 7, "\"MYTEX01\"");
  EXPECT_EQ(textmaps[1], renamed);
  // The dry run says which lumps the build rewrites as it writes them: only MAP02's.
  const ProgramResult dry =
      RunProgram({BuildTool(), "--dry-run", "--with-resources", "--rename-clashes", "--iwad",
                  kFreedoom2, "-o", "pack.wad", "MAP01=one.wad", "MAP02=two.wad:MAP01"},
                 ProgramOptions{dir.Path(), {}, 60});
  ASSERT_EQ(dry.status, 0) << dry.err;
  // Ending the note with TEXTURE1 on the next line places it right after the last level, before
  // the pack's other lumps.
  const std::string note =
      "\n  rewritten: TEXTMAP (" + std::to_string(renamed.size()) + " bytes)\nTEXTURE1";
  EXPECT_NE(dry.out.find(note), std::string::npos) << dry.out;
  // The note starts with a newline and two spaces, so "rewritten" stands 3 characters into it. If
  // the first "rewritten" in the output is at that place, no earlier line, such as one for MAP01,
  // has reported a rewrite.
  EXPECT_EQ(dry.out.find("rewritten"), dry.out.find(note) + 3) << dry.out;
  // Checks the pack.wad of the real build above; the dry run was given the same name but writes no
  // file.
  const ProgramResult check = RunProgram({BuildTool(), "--check", "--iwad", kFreedoom2, "pack.wad"},
                                         ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(check.status, 0) << check.out << check.err;
}

}  // namespace
}  // namespace cairnmill

// Sprites and textures of several patches, as a recipe's lines and options make them:
// sprites between SS_START and SS_END standing where their grAb says or at their bottom
// centre, textures laid out as the format says (read by the tests' own writer of it),
// loaded by chocolate-doom, dsda-doom and woof, and taken apart and built again.
#include <gtest/gtest.h>

#include <csignal>
#include <future>

#include "support/resource_fixture.h"
#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"
#include "support/wad_reader.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kIwad = kGamesFolder + "freedoom2.wad";
const std::string kFixtures = std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/";
const std::string kWoof = "/usr/games/woof";

int Le16(const std::string& bytes, size_t at) {
  return int16_t(uint8_t(bytes.at(at)) | uint8_t(bytes.at(at + 1)) << 8);
}

int Be32(const std::string& bytes, size_t at) {
  return int(uint8_t(bytes.at(at))) << 24 | int(uint8_t(bytes.at(at + 1))) << 16 |
         int(uint8_t(bytes.at(at + 2))) << 8 | int(uint8_t(bytes.at(at + 3)));
}

std::vector<std::string> NamesOf(const std::string& wad) {
  std::vector<std::string> names;
  for (const ParsedEntry& entry : ParseWad(wad).entries) names.push_back(entry.Name());
  return names;
}

std::string LumpNamed(const std::string& wad, const std::string& name) {
  for (const ParsedEntry& entry : ParseWad(wad).entries) {
    if (entry.Name() == name) return LumpBytes(wad, entry);
  }
  return "";
}

TEST(SpritesAndTextures, SpritesStandWhereTheirFileSaysOrOnTheirBottomCentre) {
  const TempFolder dir;
  WriteFile(dir / "pack.txt", "output = pack.wad\nMAP01=" + kIwad +
                                  "\n"
                                  "sprite BON1A0 = " +
                                  kFixtures + "rgb.png\nsprite BON1B0 = " + kFixtures +
                                  "rgba_grab.png\n");
  const ProgramResult built =
      Tool(dir, {"--slots", "pack.txt", "--sprite", "BON1C0=" + kFixtures + "indexed.png"});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string pack = ReadFile(dir / "pack.wad");
  const std::vector<std::string> names = NamesOf(pack);
  // The command line's imports go before the slot file's own.
  const std::vector<std::string> expected = {"SS_START", "BON1C0", "BON1A0", "BON1B0", "SS_END"};
  EXPECT_EQ(std::vector<std::string>(names.end() - 5, names.end()), expected);
  struct Case {
    const char* what;
    std::string sprite;
    std::string file;
    int left;  // INT_MIN: half the width
    int top;   // INT_MIN: the height
  };
  const Case cases[] = {
      {"no grAb: the bottom centre", "BON1A0", "rgb.png", INT32_MIN, INT32_MIN},
      {"a grAb chunk gives the offsets", "BON1B0", "rgba_grab.png", -5, 17},
      {"an option alike", "BON1C0", "indexed.png", INT32_MIN, INT32_MIN},
  };
  ForEachCase(cases, [&](const Case& c) {
    const std::string png = ReadFile(kFixtures + c.file);
    const int width = Be32(png, 16);
    const int height = Be32(png, 20);
    const std::string lump = LumpNamed(pack, c.sprite);
    ASSERT_GE(lump.size(), 8u);
    EXPECT_EQ(Le16(lump, 0), width);
    EXPECT_EQ(Le16(lump, 2), height);
    EXPECT_EQ(Le16(lump, 4), c.left == INT32_MIN ? width / 2 : c.left);
    EXPECT_EQ(Le16(lump, 6), c.top == INT32_MIN ? height : c.top);
  });
}

TEST(SpritesAndTextures, ATextureOfSeveralPatchesIsLaidOutAsItsLineSays) {
  const TempFolder dir;
  WriteFile(dir / "pnames.lmp", PnamesLump({"WALLA", "WALLB"}));
  // Its own PNAMES and no game: the texture lines are the pack's whole table.
  WriteFile(dir / "pack.txt",
            "output = pack.wad\n"
            "lump PNAMES = pnames.lmp\n"
            "patch WALLA = " +
                kFixtures +
                "flat.png\n"
                "patch WALLB = " +
                kFixtures +
                "flat.png\n"
                "texture BIGWALL 128x96 = WALLA 0 0, WALLB 64 0, WALLA -8 64\n"
                "texture ONE = WALLB\n");
  const ProgramResult built = Tool(dir, {"--slots", "pack.txt"});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string pack = ReadFile(dir / "pack.wad");
  EXPECT_EQ(LumpNamed(pack, "TEXTURE1"),
            TextureLump({{"BIGWALL", 128, 96, {{0, 0, 0}, {1, 64, 0}, {0, -8, 64}}},
                         {"ONE", 64, 64, {{1, 0, 0}}}}));
  EXPECT_EQ(LumpNamed(pack, "PNAMES"), PnamesLump({"WALLA", "WALLB"}));
  // TEXTURE1 stands where the first texture line does: after the patches' block.
  const std::vector<std::string> names = NamesOf(pack);
  EXPECT_EQ(names, (std::vector<std::string>{"PNAMES", "PP_START", "WALLA", "WALLB", "PP_END",
                                             "TEXTURE1"}));

  struct Case {
    const char* what;
    std::string line;
    std::string error;
  };
  const Case wrong[] = {
      {"a patch that is nowhere", "texture T 64x64 = NOPE 0 0", "no patch NOPE"},
      {"a size that is none", "texture T 64y64 = WALLA 0 0", "64y64 is no size"},
      {"a place that is none", "texture T 64x64 = WALLA 0", "expected PATCH X Y"},
  };
  ForEachCase(wrong, [&](const Case& c) {
    WriteFile(dir / "wrong.txt", "output = wrong.wad\nlump PNAMES = pnames.lmp\npatch WALLA = " +
                                     kFixtures + "flat.png\n" + c.line + "\n");
    const ProgramResult failed = Tool(dir, {"--slots", "wrong.txt"});
    EXPECT_NE(failed.status, 0);
    EXPECT_NE(failed.err.find("wrong.txt:4"), std::string::npos) << failed.err;
    EXPECT_NE(failed.err.find(c.error), std::string::npos) << failed.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "wrong.wad"));
  });
}

TEST(SpritesAndTextures, AnExtractWritesThemBackAndTheRebuildIsTheSame) {
  const TempFolder dir;
  WriteFile(dir / "pnames.lmp", PnamesLump({"WALLA", "WALLB"}));
  WriteFile(dir / "pack.txt",
            "output = first.wad\n"
            "lump PNAMES = pnames.lmp\n"
            "patch WALLA = " +
                kFixtures +
                "flat.png\n"
                "patch WALLB = " +
                kFixtures +
                "rgb.png\n"
                "sprite BON1A0 = " +
                kFixtures +
                "rgb.png\n"
                "sprite BON1B0 = " +
                kFixtures +
                "rgba_grab.png\n"
                "texture BIGWALL 128x96 = WALLA 0 0, WALLB 64 0\n");
  ASSERT_EQ(Tool(dir, {"--slots", "pack.txt"}).status, 0);
  const ProgramResult extracted = Tool(dir, {"--extract", "parts", "first.wad"});
  ASSERT_EQ(extracted.status, 0) << extracted.err;
  const std::string recipe = ReadFile(dir / "parts/pack.txt");
  for (const std::string line :
       {"sprite BON1A0 = sprites/BON1A0.png", "sprite BON1B0 = sprites/BON1B0.png",
        "texture BIGWALL 128x96 = WALLA 0 0, WALLB 64 0"}) {
    EXPECT_NE(recipe.find(line + "\n"), std::string::npos) << line << "\n" << recipe;
  }
  EXPECT_EQ(recipe.find("TEXTURE1"), std::string::npos) << recipe;
  const ProgramResult rebuilt = Tool(dir, {"--slots", "parts/pack.txt"});
  ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;
  const std::string first = ReadFile(dir / "first.wad");
  const std::string again = ReadFile(dir / "parts/first.wad");
  ASSERT_EQ(NamesOf(again), NamesOf(first));
  for (const std::string& name : NamesOf(first))
    EXPECT_EQ(LumpNamed(again, name), LumpNamed(first, name)) << name;
}

class SpriteTextureEngines : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
    // A sprite frame of the health bonus, and a texture of an imported patch beside one
    // of the game's, in the game's table.
    WriteFile(dir_ / "pack.txt", "output = pack.wad\nMAP01=" + kIwad + ":MAP01\nsprite BON1A0 = " +
                                     kFixtures + "rgb.png\npatch MYPATCH = " + kFixtures +
                                     "flat.png\ntexture TWOPATCH 128x128 = MYPATCH 0 0, "
                                     "RW22_1 64 0\n");
    const ProgramResult built = Tool(dir_, {"--slots", "pack.txt", "--iwad", kIwad}, 60);
    // A Doom II demo of MAP01: 35 tics of standing still.
    std::string demo{'\x6D', 2, 1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0};
    for (int tic = 0; tic < 35; ++tic) demo += std::string{0, 0, 0, 0};
    WriteFile(dir_ / "stand.lmp", demo + '\x80');
    ASSERT_EQ(built.status, 0) << built.err;
  }

  // The engine plays a demo of MAP01 that stands still for a second, then ends.
  ProgramResult Run(const std::string& engine, const std::string& how) {
    TempFolder home;
    return RunProgram(
        {engine, "-iwad", kIwad, how, "pack.wad", "-nodraw", "-timedemo", "stand.lmp"},
        ProgramOptions{dir_.Path(),
                       {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"},
                       120});
  }

  TempFolder dir_;
};

TEST_F(SpriteTextureEngines, ChocolateDoomDsdaDoomAndWoofLoadThePack) {
  struct Case {
    const char* what;
    std::string engine;
    std::string how;  // chocolate-doom takes a PWAD's new sprites with -merge
  };
  const Case cases[] = {
      {"chocolate-doom", kChocolateDoom, "-merge"},
      {"dsda-doom", kDsdaDoom, "-file"},
      {"woof", kWoof, "-file"},
  };
  std::vector<std::future<ProgramResult>> runs;
  for (const Case& c : cases) {
    ASSERT_EQ(access(c.engine.c_str(), X_OK), 0) << "install Debian's " << c.what;
    runs.push_back(std::async(std::launch::async, [&] { return Run(c.engine, c.how); }));
  }
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const ProgramResult result = runs[i].get();
    // chocolate-doom and woof end a timed demo through their error exit (status 255),
    // with the timing as its words; the demo played to its end is what counts.
    EXPECT_TRUE(result.status == 0 || result.status == 255) << result.out << result.err;
    EXPECT_EQ((result.out + result.err).find("Error"), std::string::npos) << result.err;
    EXPECT_NE((result.out + result.err).find("imed 35 gametics"), std::string::npos) << result.out;
  }
}

}  // namespace
}  // namespace cairnmill

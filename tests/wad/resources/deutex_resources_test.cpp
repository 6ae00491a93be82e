// Resources planned from PWADs that DeuTex built from Freedoom's patches and flats, with
// freedoom2.wad as the game: DeuTex writes the game's textures into its TEXTURE1, as
// editors do, and only the new ones may travel.
#include <gtest/gtest.h>

#include <memory>

#include "support/deutex_fixture.h"
#include "support/resource_fixture.h"
#include "wad/resources/resource_check.h"
#include "wad/resources/resource_plan.h"

namespace cairnmill::resources {
namespace {

using namespace cairnmill::testing;

// Two mods define the same texture name, CMTEXA, from different patches, while their flats have
// different names. One mod alone shows what travels with a level, and both together give a clash.
// Each test gets its own workshop and its own catalogs.
class DeutexResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workshop_ = std::make_unique<DeutexWorkshop>(dir_.Path());
    // GTEST_SKIP returns from SetUp and the test body does not run, so the game pointers may stay
    // unset.
    if (!workshop_->Installed()) GTEST_SKIP() << workshop_->Problem();
    ASSERT_TRUE(workshop_->Ok()) << workshop_->Problem();
    // The lists give the file, its map, the new texture with its patch and that patch's origin,
    // the new flat with its origin, and a music track.
    first_ = workshop_->Build(
        {"first.wad", "MAP01", "CMTEXA", "CMPATA", "ag128_1", "CMFLATA", "aqf001", "D_STALKS"});
    // The empty last field means this mod brings no music.
    second_ = workshop_->Build(
        {"second.wad", "MAP02", "CMTEXA", "CMPATB", "amod1", "CMFLATB", "aqf002", ""});
    ASSERT_TRUE(workshop_->Ok()) << workshop_->Problem();
    game_ = std::make_unique<WadIndex>(kFreedoom2);
    gameCatalog_ = std::make_unique<ResourceCatalog>(*game_);
  }

  // Opens the file anew on each call, even for a file already opened. The vectors hold pointers,
  // so the objects stay in place when a vector grows, and references handed out earlier remain
  // valid for the rest of the test.
  const ResourceCatalog& Source(const std::string& file) {
    indexes_.push_back(std::make_unique<WadIndex>(workshop_->Path(file)));
    catalogs_.push_back(
        std::make_unique<ResourceCatalog>(*indexes_.back(), &gameCatalog_->Pnames()));
    return *catalogs_.back();
  }
  // Takes file, map and slot, while LevelSource is filled in the order slot, map, file. The map is
  // where the level is found in its source and the slot is where it will be played.
  LevelSource Level(const std::string& file, const std::string& map, const std::string& slot) {
    const ResourceCatalog& source = Source(file);
    return LevelSource{slot, map, file, &source, ReadUsage(LevelLumpsAfter(source.Wad(), map))};
  }
  // Without rename, two different resources of one name make PlanResources throw ResourceError;
  // with it, the later one gets a new name.
  ResourcePlan Plan(const std::vector<LevelSource>& levels, bool rename = false) {
    return PlanResources(levels, GameResources{gameCatalog_.get(), "freedoom2.wad"}, rename);
  }

  TempFolder dir_;
  std::unique_ptr<DeutexWorkshop> workshop_;
  ModLevel first_, second_;
  std::unique_ptr<WadIndex> game_;
  std::unique_ptr<ResourceCatalog> gameCatalog_;
  // Declared before catalogs_ because members are destroyed in reverse order, so the catalogs go
  // before the indexes they were made from.
  std::vector<std::unique_ptr<WadIndex>> indexes_;
  std::vector<std::unique_ptr<ResourceCatalog>> catalogs_;
};

TEST_F(DeutexResourcesTest, OnlyTheNewTexturePatchFlatAndTrackTravel) {
  // The level moves from MAP01 to MAP05, so its track leaves under the name of the target slot's
  // music, D_DOOM.
  const ResourcePlan plan = Plan({Level("first.wad", "MAP01", "MAP05")});
  EXPECT_EQ(PlanLumpNames(plan),
            (std::vector<std::string>{"TEXTURE1", "PNAMES", "PP_START", "CMPATA", "PP_END",
                                      "FF_START", "CMFLATA", "FF_END", "D_DOOM"}));
  // PNAMES is parsed first because a texture table refers to its patches by their index in that
  // list.
  const auto pnames = ParsePnames(PlanLump(plan, "PNAMES"));
  const auto table = ParseTextureTable(PlanLump(plan, "TEXTURE1"), pnames, "TEXTURE1");
  // Must stop the test on failure: std::equal below walks the planned table for the full length of
  // the game's table.
  ASSERT_EQ(table.size(), gameCatalog_->Table(1).size() + 1);
  EXPECT_TRUE(
      std::equal(gameCatalog_->Table(1).begin(), gameCatalog_->Table(1).end(), table.begin()))
      << "the game's own textures come first, unchanged";
  EXPECT_EQ(table.back().name, "CMTEXA");
  EXPECT_EQ(table.back().patches.at(0).patch, "CMPATA");
  // Only CMPATA is added; the game's patch names stay in the list because the game's textures
  // still refer to them.
  EXPECT_EQ(pnames.size(), gameCatalog_->Pnames().size() + 1);
  const std::string track = ReadFile(workshop_->Extracted("musics/d_stalks.mid"));
  EXPECT_EQ(PlanLump(plan, "D_DOOM"), Bytes(track.begin(), track.end()));
}

TEST_F(DeutexResourcesTest, TheLevelUsesWhatItsSourceDefinesAndNothingIsMissingWithIt) {
  const ResourceCatalog& source = Source("first.wad");
  const LevelUsage usage = ReadUsage(LevelLumpsAfter(source.Wad(), "MAP01"));
  EXPECT_TRUE(usage.textures.contains("CMTEXA"));
  // The new texture took the place of this one in the level, so the old name must no longer be
  // reported.
  EXPECT_FALSE(usage.textures.contains(first_.oldTexture));
  const OwnResourceCounts counts = CountOwnResources(usage, source);
  EXPECT_EQ(counts.ownFlats, 1u);
  // DeuTex's TEXTURE1 holds the game's textures too: all the level's textures are its own.
  EXPECT_EQ(counts.ownTextures, counts.textures);
  // The source and the game together provide everything the level names.
  EXPECT_TRUE(FindMissing(usage, ProvidedBy(source, *gameCatalog_)).Empty());

  // A pack of the level alone lacks the new texture and flat; with its resources, nothing.
  const MissingResources bare = FindMissing(usage, ProvidedBy(ResourcePlan{}, *gameCatalog_));
  EXPECT_EQ(bare.textures, (std::vector<std::string>{"CMTEXA"}));
  EXPECT_EQ(bare.flats, (std::vector<std::string>{"CMFLATA"}));
  EXPECT_TRUE(bare.thingTypes.empty());
  const ResourcePlan plan = Plan({Level("first.wad", "MAP01", "MAP01")});
  EXPECT_TRUE(FindMissing(usage, ProvidedBy(plan, *gameCatalog_)).Empty());
}

TEST_F(DeutexResourcesTest, TheClashingTextureIsNamedWithBothSourcesOrRenamed) {
  try {
    // The two CMTEXA differ in their patch, CMPATA against CMPATB. The message names the level
    // that comes first in this list as the first user.
    Plan({Level("first.wad", "MAP01", "MAP01"), Level("second.wad", "MAP02", "MAP02")});
    FAIL() << "no clash";
  } catch (const ResourceError& error) {
    EXPECT_STREQ(error.what(),
                 "texture CMTEXA differs between first.wad (used by MAP01) and second.wad (used "
                 "by MAP02); --rename-clashes gives the second a new name");
  }
  const ResourcePlan plan =
      Plan({Level("first.wad", "MAP01", "MAP01"), Level("second.wad", "MAP02", "MAP02")}, true);
  // Rewrites are indexed like the levels passed in, so 1 is the second level. CMTEXA01 is eight
  // characters long, which is all a texture name can hold.
  EXPECT_EQ(plan.rewrites[1].textures, (Renames{{"CMTEXA", "CMTEXA01"}}));
  EXPECT_TRUE(plan.rewrites[1].flats.empty());
  // Both patches share one PP block and both flats one FF block. The single track is the first
  // level's, named for slot MAP01.
  EXPECT_EQ(PlanLumpNames(plan), (std::vector<std::string>{
                                     "TEXTURE1", "PNAMES", "PP_START", "CMPATA", "CMPATB", "PP_END",
                                     "FF_START", "CMFLATA", "CMFLATB", "FF_END", "D_RUNNIN"}));
}

}  // namespace
}  // namespace cairnmill::resources

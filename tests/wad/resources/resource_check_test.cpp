// What --check reports missing, with the PWAD's tables replacing the game's as in the
// engines, and what --list counts as a level's own.
#include "wad/resources/resource_check.h"

#include <gtest/gtest.h>

#include "support/resource_fixture.h"

namespace cairnmill::resources {
namespace {

using namespace cairnmill::testing;

// The PWAD has a TEXTURE1 but neither PNAMES nor TEXTURE2, so it depends on the game for patch
// names, while the game's second table has to stay in force beside the PWAD's first.
TEST(ResourceCheck, MissingIsWhatNeitherTheGameNorThePwadProvides) {
  TempFolder dir;
  WriteFile(dir / "game.wad",
            WadBytes(Concat({DoomLevel("MAP01", {}, {}),
                             {{"PNAMES", PnamesLump({"W1"})},
                              {"TEXTURE1", TextureLump({{"GAMETEX", 64, 64, {{0}}}})},
                              {"TEXTURE2", TextureLump({{"GAMETEX2", 64, 64, {{0}}}})},
                              {"F_START", ""},
                              {"GAMEFLAT", FlatLump('g')},
                              {"F_END", ""}}}),
                     "IWAD"));
  // The PWAD's TEXTURE1 replaces the game's: GAMETEX is gone, TEXTURE2's stays.
  WriteFile(dir / "pack.wad", WadBytes({{"TEXTURE1", TextureLump({{"PACKTEX", 64, 64, {{0}}}})},
                                        {"FF_START", ""},
                                        {"PACKFLAT", FlatLump('p')},
                                        {"FF_END", ""}}));
  const WadIndex gameWad(dir / "game.wad");
  const ResourceCatalog game(gameWad);
  const WadIndex packWad(dir / "pack.wad");
  // The game's patch names serve as the fallback: PACKTEX places patch index 0, which pack.wad
  // itself can't name, so it resolves to W1.
  const ResourceCatalog pack(packWad, &game.Pnames());
  EXPECT_EQ(GameOf(game), Game::kDoom2);

  LevelUsage usage;
  // One name for each outcome: replaced away, kept from TEXTURE2, brought by the PWAD, and found
  // nowhere.
  usage.textures = {"GAMETEX", "GAMETEX2", "PACKTEX", "NOTEX"};
  usage.flats = {"GAMEFLAT", "PACKFLAT", "NOFLAT"};
  usage.thingTypes = {1, 3004, 66, 5001, 4242};
  const MissingResources missing = FindMissing(usage, ProvidedBy(pack, game));
  EXPECT_EQ(missing.textures, (std::vector<std::string>{"GAMETEX", "NOTEX"}));
  // Flats are looked up one by one rather than replaced as a table, so GAMEFLAT is still provided
  // although pack.wad has flats of its own.
  EXPECT_EQ(missing.flats, (std::vector<std::string>{"NOFLAT"}));
  EXPECT_EQ(missing.thingTypes, (std::vector<int>{4242}));

  // With thingsChecked off the thing list stays empty, although 4242 is still in the usage.
  usage.thingsChecked = false;
  EXPECT_TRUE(FindMissing(usage, ProvidedBy(pack, game)).thingTypes.empty());

  // Only the pack's catalog is passed, so the totals count each name used and the own counts just
  // PACKTEX and PACKFLAT.
  const OwnResourceCounts counts = CountOwnResources(usage, pack);
  EXPECT_EQ(counts.textures, 4u);
  EXPECT_EQ(counts.ownTextures, 1u);
  EXPECT_EQ(counts.flats, 3u);
  EXPECT_EQ(counts.ownFlats, 1u);
}

TEST(ThingTypes, EachGameDefinesItsOwnNumbers) {
  // The cases sit on the edges of the ranges: 63 and 64 part the games, 89 is the last of the Doom
  // II run, and 3006 and 90 show where a run stops or the next number falls outside.
  const struct {
    int type;
    bool doom;
    bool doom2;
  } cases[] = {{0, true, true},    {1, true, true},      {11, true, true},   {63, true, true},
               {64, false, true},  {84, false, true},    {89, false, true},  {90, false, false},
               {2001, true, true}, {2009, false, false}, {3006, true, true}, {3007, false, false},
               {5001, true, true}, {888, true, true},    {-1, false, false}, {9001, false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(GameDefinesThing(Game::kDoom, c.type), c.doom) << c.type;
    EXPECT_EQ(GameDefinesThing(Game::kDoom2, c.type), c.doom2) << c.type;
  }
}

}  // namespace
}  // namespace cairnmill::resources

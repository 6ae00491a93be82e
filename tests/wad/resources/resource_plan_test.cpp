// Which resources a build carries, merged across sources, on small WADs written by the
// test: an IWAD with a few textures, flats and tracks, and PWADs that add their own.
#include "wad/resources/resource_plan.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/resource_fixture.h"

namespace cairnmill::resources {
namespace {

using namespace cairnmill::testing;

// Runs the planner that decides which resource lumps a built WAD carries, against small WADs
// written to a temporary folder. A test calls Game for the IWAD, Wad for each source, and Level to
// tie a source's level to the slot it goes into; Plan then merges them into lumps in output order,
// renames for each level, and warnings. The checks read planned lumps back with the parsers. Where
// a test uses Game, it has to come before the sources, whose catalogs take the IWAD's patch names
// as a fallback when they are built.
Bytes B(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::vector<TestLump> GameLumps() {
  return Concat(
      {DoomLevel("MAP01", {{"STARTAN"}}, {{"FLOOR0", "FLOOR0"}}),
       {{"PNAMES", PnamesLump({"WALL1", "WALL2"})},
        {"TEXTURE1", TextureLump({{"STARTAN", 64, 128, {{0}}}, {"OLDTEX", 64, 64, {{1}}}})},
        {"WALL1", "wall-one-bytes"},
        {"WALL2", "wall-two-bytes"},
        {"D_RUNNIN", "game-runnin"},
        {"D_SHAWN", "game-shawn"},
        {"F_START", ""},
        {"FLOOR0", FlatLump('f')},
        {"NUKAGE1", FlatLump('1')},
        {"NUKAGE2", FlatLump('2')},
        {"NUKAGE3", FlatLump('3')},
        {"F_END", ""}}});
}

// A PWAD whose TEXTURE1 repeats the game's (as editors write it) and adds NEWTEX, made of
// its own patch NEWP, and the flat NEWFLAT; its MAP01 uses them and plays its own track.
std::vector<TestLump> ModLumps(const std::string& patchBytes, char flatColour,
                               std::vector<TestLump> extra = {}) {
  // NEWTEX joins the mod's NEWP with index 0, WALL1, of which the mod has only the name: its bytes
  // are the game's. The extra lumps go last, after the flats' end marker, so they are loose unless
  // they bring markers.
  return Concat(
      {DoomLevel("MAP01", {{"STARTAN", "NEWTEX"}, {"-", "-", "OLDTEX"}}, {{"NEWFLAT", "FLOOR0"}}),
       {{"PNAMES", PnamesLump({"WALL1", "WALL2", "NEWP"})},
        {"TEXTURE1", TextureLump({{"STARTAN", 64, 128, {{0}}},
                                  {"OLDTEX", 64, 64, {{1}}},
                                  {"NEWTEX", 128, 128, {{2}, {0, 64, 0}}}})},
        {"D_RUNNIN", "mod-runnin"},
        {"P_START", ""},
        {"NEWP", patchBytes},
        {"P_END", ""},
        {"FF_START", ""},
        {"NEWFLAT", FlatLump(flatColour)},
        {"FF_END", ""}},
       extra});
}

// Owns each WAD of a test: the file, its index and its catalog. Wad hands out references and a
// LevelSource holds a pointer to its catalog, so these must live until the last plan has been
// checked.
class ResourcePlanTest : public ::testing::Test {
 protected:
  // A WAD file of the test folder, read as the builder reads it.
  const ResourceCatalog& Wad(const std::string& name, const std::vector<TestLump>& lumps,
                             const char* magic = "PWAD") {
    WriteFile(dir_ / name, WadBytes(lumps, magic));
    indexes_.push_back(std::make_unique<WadIndex>(dir_ / name));
    // Null while the IWAD itself is read, and in a test that does not call Game. The choice is
    // made once, here, so a source read before Game would stay without the fallback.
    const std::vector<std::string>* fallback = iwad_ ? &iwad_->Pnames() : nullptr;
    catalogs_.push_back(std::make_unique<ResourceCatalog>(*indexes_.back(), fallback));
    return *catalogs_.back();
  }
  void Game() { iwad_ = &Wad("game.wad", GameLumps(), "IWAD"); }

  // The level that follows `marker` in the catalog's WAD, into slot `target`.
  LevelSource Level(const ResourceCatalog& source, const std::string& marker,
                    const std::string& target, const std::string& shown) {
    return LevelSource{target, marker, shown, &source,
                       ReadUsage(LevelLumpsAfter(source.Wad(), marker))};
  }

  ResourcePlan Plan(const std::vector<LevelSource>& levels, bool rename = false) {
    // Without Game, `iwad_` is null here, which is how a plan without an IWAD is tested. The third
    // field of GameResources keeps its default; the UMAPINFO case calls PlanResources directly to
    // set it.
    return PlanResources(levels, GameResources{iwad_, "game.wad"}, rename);
  }

  static std::vector<TextureDefinition> Texture1(const ResourcePlan& plan) {
    return ParseTextureTable(PlanLump(plan, "TEXTURE1"), ParsePnames(PlanLump(plan, "PNAMES")),
                             "T1");
  }
  static std::vector<std::string> TextureNames(const ResourcePlan& plan) {
    std::vector<std::string> names;
    for (const TextureDefinition& texture : Texture1(plan)) names.push_back(texture.name);
    return names;
  }

  // The order of these members matters: they are destroyed in reverse, so the catalogs go before
  // the indexes they were built on, and both before the folder.
  TempFolder dir_;
  // Pointers rather than values, because a growing vector moves its elements, and references
  // already handed out by Wad, `iwad_` among them, would dangle.
  std::vector<std::unique_ptr<WadIndex>> indexes_;
  std::vector<std::unique_ptr<ResourceCatalog>> catalogs_;
  const ResourceCatalog* iwad_ = nullptr;
};

TEST_F(ResourcePlanTest, CarriesWhatTheSourceDefinesAndTheGameLacksAfterTheGamesOwnEntries) {
  Game();
  const ResourceCatalog& mod = Wad("mod.wad", ModLumps("new-patch", 'n'));
  const ResourcePlan plan = Plan({Level(mod, "MAP01", "MAP07", "mod.wad")});
  // TEXTURE1 and PNAMES come whole, with the game's entries in front, because an engine uses the
  // last lump of each name and would otherwise lose the game's textures. WALL1, WALL2 and FLOOR0
  // are the game's and get no lump.
  EXPECT_EQ(PlanLumpNames(plan),
            (std::vector<std::string>{"TEXTURE1", "PNAMES", "PP_START", "NEWP", "PP_END",
                                      "FF_START", "NEWFLAT", "FF_END", "D_SHAWN"}));
  EXPECT_EQ(TextureNames(plan), (std::vector<std::string>{"STARTAN", "OLDTEX", "NEWTEX"}));
  EXPECT_EQ(ParsePnames(PlanLump(plan, "PNAMES")),
            (std::vector<std::string>{"WALL1", "WALL2", "NEWP"}));
  EXPECT_EQ(Texture1(plan)[2].patches[1].patch, "WALL1") << "a patch of the game stays the game's";
  EXPECT_EQ(PlanLump(plan, "NEWP"), B("new-patch"));
  EXPECT_EQ(PlanLump(plan, "NEWFLAT"), B(FlatLump('n')));
  EXPECT_EQ(PlanLump(plan, "D_SHAWN"), B("mod-runnin")) << "MAP01's track, under MAP07's name";
  EXPECT_TRUE(plan.rewrites.at(0).Empty());
}

TEST_F(ResourcePlanTest, TheSameResourceFromTwoSourcesIsCarriedOnce) {
  Game();
  const ResourceCatalog& first = Wad("first.wad", ModLumps("new-patch", 'n'));
  const ResourceCatalog& second = Wad("second.wad", ModLumps("new-patch", 'n'));
  const ResourcePlan plan = Plan(
      {Level(first, "MAP01", "MAP01", "first.wad"), Level(second, "MAP01", "MAP02", "second.wad")});
  // NEWP and NEWFLAT appear once, but the track appears twice although its bytes are equal: music
  // is filed under the slot's lump name, D_RUNNIN for MAP01 and D_STALKS for MAP02.
  EXPECT_EQ(PlanLumpNames(plan),
            (std::vector<std::string>{"TEXTURE1", "PNAMES", "PP_START", "NEWP", "PP_END",
                                      "FF_START", "NEWFLAT", "FF_END", "D_RUNNIN", "D_STALKS"}));
  EXPECT_EQ(TextureNames(plan), (std::vector<std::string>{"STARTAN", "OLDTEX", "NEWTEX"}));
}

TEST_F(ResourcePlanTest, AClashNamesTheResourceBothSourcesAndTheLevelsThatUseIt) {
  Game();
  const ResourceCatalog& first = Wad("first.wad", ModLumps("new-patch", 'n'));
  // The texture definitions equal the first source's; only NEWP's contents differ. The clash is
  // still reported as NEWTEX, so comparing textures has to reach down to the bytes of their
  // patches.
  const ResourceCatalog& second = Wad("second.wad", ModLumps("other-patch", 'n'));
  const ResourceCatalog& third = Wad("third.wad", ModLumps("new-patch", 'o'));
  const struct {
    const ResourceCatalog& clashing;
    std::string message;
  } cases[] = {
      {second,
       "texture NEWTEX differs between first.wad (used by MAP01) and second.wad (used by "
       "MAP05); --rename-clashes gives the second a new name"},
      {third,
       "flat NEWFLAT differs between first.wad (used by MAP01) and third.wad (used by "
       "MAP05); --rename-clashes gives the second a new name"},
  };
  for (const auto& c : cases) {
    try {
      // The catalog's name is the full path, so the folder and its slash are cut off to leave the
      // bare file name the message shows.
      Plan({Level(first, "MAP01", "MAP01", "first.wad"),
            Level(c.clashing, "MAP01", "MAP05", c.clashing.Name().substr(dir_.Path().size() + 1))});
      ADD_FAILURE() << "no clash reported: " << c.message;
    } catch (const ResourceError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
}

TEST_F(ResourcePlanTest, RenamedClashesGetFreshNamesAndTheLevelIsRewrittenToThem) {
  Game();
  const ResourceCatalog& first = Wad("first.wad", ModLumps("new-patch", 'n'));
  const ResourceCatalog& second = Wad("second.wad", ModLumps("other-patch", 'o'));
  const ResourcePlan plan = Plan(
      {Level(first, "MAP01", "MAP01", "first.wad"), Level(second, "MAP01", "MAP02", "second.wad")},
      true);
  EXPECT_TRUE(plan.rewrites[0].Empty());
  EXPECT_EQ(plan.rewrites[1].textures, (Renames{{"NEWTEX", "NEWTEX01"}}));
  // Lump names hold 8 characters, so the number is appended where it fits and replaces the tail
  // where it does not: NEWTEX becomes NEWTEX01, but NEWFLAT is first cut to NEWFLA.
  EXPECT_EQ(plan.rewrites[1].flats, (Renames{{"NEWFLAT", "NEWFLA01"}}));
  const std::vector<TextureDefinition> textures = Texture1(plan);
  ASSERT_EQ(textures.size(), 4u);
  EXPECT_EQ(textures[3].name, "NEWTEX01");
  // NEWP01 is not among the rewrites because a level names textures, not patches; the texture
  // table alone has to follow it.
  EXPECT_EQ(textures[3].patches[0].patch, "NEWP01") << "its patch clashed too";
  EXPECT_EQ(PlanLump(plan, "NEWP01"), B("other-patch"));
  EXPECT_EQ(PlanLump(plan, "NEWFLA01"), B(FlatLump('o')));
}

TEST_F(ResourcePlanTest, TheGamesOwnResourcesStayOutAndADifferentOneOfTheirNameClashes) {
  Game();
  // The mod repeats the game's OLDTEX with its own patch WALL2: not the game's texture.
  auto lumps = ModLumps("new-patch", 'n', {{"WALL2", "mod-wall-two"}});
  // OLDTEX has the same definition here as in the game; the added WALL2 lump is what makes it a
  // different picture. STARTAN still rests on the game's WALL1 and does not clash.
  const ResourceCatalog& mod = Wad("mod.wad", lumps);
  try {
    Plan({Level(mod, "MAP01", "MAP01", "mod.wad")});
    ADD_FAILURE() << "no clash with the game";
  } catch (const ResourceError& error) {
    EXPECT_EQ(std::string(error.what()),
              "texture OLDTEX of mod.wad (used by MAP01) differs from the one in game.wad; "
              "--rename-clashes gives it a new name");
  }
  const ResourcePlan plan = Plan({Level(mod, "MAP01", "MAP01", "mod.wad")}, true);
  EXPECT_EQ(plan.rewrites[0].textures, (Renames{{"OLDTEX", "OLDTEX01"}}));
  // OLDTEX01 stands before NEWTEX as in the mod's own TEXTURE1, although the level names NEWTEX
  // first. The game's OLDTEX keeps its place and name.
  EXPECT_EQ(TextureNames(plan),
            (std::vector<std::string>{"STARTAN", "OLDTEX", "OLDTEX01", "NEWTEX"}));
  EXPECT_EQ(Texture1(plan)[2].patches[0].patch, "WALL201");
}

TEST_F(ResourcePlanTest, TexturesNeedTheGameButFlatsAndMusicDoNot) {
  // Game is not called, so there are no entries to put in front of NEWTEX, and a table carried
  // without them would hide the game's textures. The planner refuses, and the check looks for the
  // option its message points to.
  const ResourceCatalog& mod = Wad("mod.wad", ModLumps("new-patch", 'n'));
  try {
    Plan({Level(mod, "MAP01", "MAP01", "mod.wad")});
    ADD_FAILURE() << "textures carried without the game's tables";
  } catch (const ResourceError& error) {
    EXPECT_NE(std::string(error.what()).find("--iwad FILE"), std::string::npos) << error.what();
  }
  // Without textures of its own, only the flat and the track travel.
  auto lumps = ModLumps("new-patch", 'n');
  // DoomLevel yields six lumps here, which puts PNAMES at 6 and TEXTURE1 at 7; anything ModLumps
  // put in front of them would shift both. The level still names NEWTEX, but the source no longer
  // defines it.
  lumps.erase(lumps.begin() + 6, lumps.begin() + 8);  // PNAMES, TEXTURE1
  const ResourceCatalog& flatsOnly = Wad("flats.wad", lumps);
  const ResourcePlan plan = Plan({Level(flatsOnly, "MAP01", "E1M1", "flats.wad")});
  EXPECT_EQ(PlanLumpNames(plan),
            (std::vector<std::string>{"FF_START", "NEWFLAT", "FF_END", "D_E1M1"}));
}

// The pack's own IWAD brings nothing; another IWAD's level brings what the game lacks, as a
// PWAD's does.
TEST_F(ResourcePlanTest, ALevelOfTheGameBringsNothingAnotherIwadsItsOwn) {
  Game();
  LevelSource own = Level(*iwad_, "MAP01", "MAP02", "game.wad");
  // With the flag set even the track stays out, although the level moves from MAP01 to MAP02,
  // whose slot plays D_STALKS instead of D_RUNNIN.
  own.ofTheGame = true;
  EXPECT_TRUE(Plan({own}).lumps.empty());
  const ResourceCatalog& other = Wad("other.wad", ModLumps("new-patch", 'n'), "IWAD");
  const ResourcePlan plan = Plan({Level(other, "MAP01", "MAP01", "other.wad"), own});
  EXPECT_EQ(PlanLumpNames(plan),
            (std::vector<std::string>{"TEXTURE1", "PNAMES", "PP_START", "NEWP", "PP_END",
                                      "FF_START", "NEWFLAT", "FF_END", "D_RUNNIN"}));
}

TEST_F(ResourcePlanTest, AnAnimationTravelsWholeAndASwitchWithBothSides) {
  Game();
  const std::string table = TextureLump({{"STARTAN", 64, 128, {{0}}},
                                         {"FALL1", 64, 64, {{2}}},
                                         {"FALL2", 64, 64, {{2, 8}}},
                                         {"FALL3", 64, 64, {{2, 16}}},
                                         {"SW1NEW", 64, 64, {{2, 0, 8}}},
                                         {"SW2NEW", 64, 64, {{2, 0, 16}}}});
  // The level names one middle frame, FALL2, and one side of the switch, SW2NEW; the others can
  // come only through the ANIMATED and SWITCHES records. Both strings are given their length, two
  // records and the end marker, because the bytes contain zeros that would end a C string.
  const std::vector<TestLump> lumps = Concat(
      {DoomLevel("MAP01", {{"FALL2", "SW2NEW"}}, {{"NUKAGE2", "FLOOR0"}}),
       {{"PNAMES", PnamesLump({"WALL1", "WALL2", "NEWP"})},
        {"TEXTURE1", table},
        {"NEWP", "new-patch"},
        {"ANIMATED", std::string(reinterpret_cast<const char*>(
                                     EncodeAnimated({{true, "FALL3", "FALL1", 6},
                                                     {false, "NUKAGE3", "NUKAGE1", 8}})
                                         .data()),
                                 3 * 23)},
        {"SWITCHES",
         std::string(
             reinterpret_cast<const char*>(
                 EncodeSwitches({{"SW1NEW", "SW2NEW", 3}, {"SW1GRAY", "SW2GRAY", 1}}).data()),
             3 * 20)}}});
  const ResourceCatalog& mod = Wad("mod.wad", lumps);
  const ResourcePlan plan = Plan({Level(mod, "MAP01", "MAP01", "mod.wad")});
  EXPECT_EQ(TextureNames(plan), (std::vector<std::string>{"STARTAN", "OLDTEX", "FALL1", "FALL2",
                                                          "FALL3", "SW1NEW", "SW2NEW"}));
  const std::vector<Animation> animated = ParseAnimated(PlanLump(plan, "ANIMATED"));
  // The lump repeats the built-in list because an engine that reads ANIMATED uses it in place of
  // its own. One entry is added, not two: the mod's NUKAGE record equals a built-in one.
  ASSERT_EQ(animated.size(), BuiltInAnimations().size() + 1) << "the game's own, then the mod's";
  EXPECT_EQ(animated.back(), (Animation{true, "FALL3", "FALL1", 6}));
  const std::vector<SwitchPair> switches = ParseSwitches(PlanLump(plan, "SWITCHES"));
  ASSERT_EQ(switches.size(), BuiltInSwitches().size() + 1);
  EXPECT_EQ(switches.back(), (SwitchPair{"SW1NEW", "SW2NEW", 3}));
}

// Two sources animate flats of the same names, and differ in the middle frame: the second's
// whole range moves under fresh names, so each level animates with its own frames. The
// same holds for both halves of a switch.
TEST_F(ResourcePlanTest, AClashInsideAnAnimationMovesTheSecondSourcesWholeRange) {
  Game();
  // Builds sources that agree on what the level itself names, SW1NEW and ANIM1. They differ in
  // ANIM2 and in the patch ONP, which SW2NEW alone uses, so the clash is found only by following
  // the animation and the switch to their other members.
  const auto mod = [&](const std::string& name, char middle, const std::string& onPatch) {
    const std::string table = TextureLump(
        {{"STARTAN", 64, 128, {{0}}}, {"SW1NEW", 64, 64, {{2}}}, {"SW2NEW", 64, 64, {{3}}}});
    const Bytes animated = EncodeAnimated({{false, "ANIM3", "ANIM1", 8}});
    const Bytes switches = EncodeSwitches({{"SW1NEW", "SW2NEW", 3}});
    return &Wad(name, Concat({DoomLevel("MAP01", {{"SW1NEW"}}, {{"ANIM1", "FLOOR0"}}),
                              {{"PNAMES", PnamesLump({"WALL1", "WALL2", "OFFP", "ONP"})},
                               {"TEXTURE1", table},
                               {"OFFP", "off-patch"},
                               {"ONP", onPatch},
                               {"FF_START", ""},
                               {"ANIM1", FlatLump('a')},
                               {"ANIM2", FlatLump(middle)},
                               {"ANIM3", FlatLump('c')},
                               {"FF_END", ""},
                               {"ANIMATED", std::string(animated.begin(), animated.end())},
                               {"SWITCHES", std::string(switches.begin(), switches.end())}}}));
  };
  const ResourceCatalog* first = mod("first.wad", 'b', "on-patch");
  const ResourceCatalog* second = mod("second.wad", 'x', "other-on-patch");
  const ResourcePlan plan = Plan({Level(*first, "MAP01", "MAP01", "first.wad"),
                                  Level(*second, "MAP01", "MAP02", "second.wad")},
                                 true);
  EXPECT_TRUE(plan.rewrites[0].Empty());
  // ANIM1 and ANIM3 hold the same bytes in both sources and move all the same. Left under the old
  // names, they would lead through the first source's ANIM2.
  EXPECT_EQ(plan.rewrites[1].flats,
            (Renames{{"ANIM1", "ANIM101"}, {"ANIM2", "ANIM201"}, {"ANIM3", "ANIM301"}}));
  EXPECT_EQ(plan.rewrites[1].textures, (Renames{{"SW1NEW", "SW1NEW01"}, {"SW2NEW", "SW2NEW01"}}));
  // In the pack's flat order, each level's range holds its own source's frames.
  std::vector<std::string> flatOrder;
  bool flats = false;
  for (const OutputLump& lump : plan.lumps) {
    if (lump.name == "FF_START" || lump.name == "FF_END") flats = lump.name == "FF_START";
    if (flats && lump.name != "FF_START") flatOrder.push_back(lump.name);
  }
  const std::vector<Animation> animated = ParseAnimated(PlanLump(plan, "ANIMATED"));
  ASSERT_GE(animated.size(), 2u);
  EXPECT_EQ(animated[animated.size() - 2], (Animation{false, "ANIM3", "ANIM1", 8}));
  EXPECT_EQ(animated.back(), (Animation{false, "ANIM301", "ANIM101", 8}));
  // A range takes in whatever lies between its ends, so three frames each also shows that the
  // ranges do not interleave: ANIM201 between ANIM1 and ANIM3 would make the first count 4.
  const std::vector<std::string> firstFrames = AnimationFrames(flatOrder, "ANIM1", "ANIM3");
  const std::vector<std::string> secondFrames = AnimationFrames(flatOrder, "ANIM101", "ANIM301");
  ASSERT_EQ(firstFrames.size(), 3u);
  ASSERT_EQ(secondFrames.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const std::string frame = "ANIM" + std::to_string(i + 1);
    // Planned bytes are compared with the source's under the old name, so for frame 2 the first
    // level must get the 'b' flat and the second the 'x' one.
    EXPECT_EQ(PlanLump(plan, firstFrames[i]), first->LumpBytes(*first->FlatLump(frame))) << frame;
    EXPECT_EQ(PlanLump(plan, secondFrames[i]), second->LumpBytes(*second->FlatLump(frame)))
        << frame;
  }
  const std::vector<SwitchPair> pairs = ParseSwitches(PlanLump(plan, "SWITCHES"));
  EXPECT_EQ(pairs.back(), (SwitchPair{"SW1NEW01", "SW2NEW01", 3}));
  // Without --rename-clashes it is the clash it was.
  EXPECT_THROW(Plan({Level(*first, "MAP01", "MAP01", "first.wad"),
                     Level(*second, "MAP01", "MAP02", "second.wad")}),
               ResourceError);
}

// A level's track goes only under a name no other slot plays: E3M4 and E4M1 share D_E3M4,
// so without a UMAPINFO neither keeps its own, which is said; with one each gets a name of
// its own. A slot whose track is its alone takes it.
TEST_F(ResourcePlanTest, TwoSlotsThatPlayOneLumpCannotKeepTwoTracks) {
  Game();
  const ResourceCatalog& doom = Wad("doom.wad", Concat({DoomLevel("E3M4", {}, {}),
                                                        {{"D_E3M4", "track-a"}},
                                                        DoomLevel("E4M1", {}, {}),
                                                        {{"D_E1M1", "game-like"}}}));
  const ResourceCatalog& other =
      Wad("other.wad", Concat({DoomLevel("E1M1", {}, {}), {{"D_E1M1", "track-b"}}}));
  // E3M4 brings track-a, and the other source's E1M1 goes into E4M1 with track-b. Both slots play
  // D_E3M4, so either track would be heard in both levels.
  const std::vector<LevelSource> shared{Level(doom, "E3M4", "E3M4", "doom.wad"),
                                        Level(other, "E1M1", "E4M1", "other.wad")};
  const ResourcePlan plain = Plan(shared);
  EXPECT_TRUE(plain.lumps.empty());
  EXPECT_EQ(plain.warnings,
            (std::vector<std::string>{
                "E3M4 (doom.wad:E3M4): its music would go under D_E3M4, which E4M1 plays too; "
                "it is left out (--umapinfo gives it a name of its own)",
                "E4M1 (other.wad:E1M1): its music would go under D_E3M4, which E3M4 plays too; "
                "it is left out (--umapinfo gives it a name of its own)"}));
  const ResourcePlan named = PlanResources(shared, GameResources{iwad_, "game.wad", true}, false);
  EXPECT_EQ(named.music.at("E4M1"), "D_E4M1");
  // E3M4's new name is left open, as long as it is not the shared one; `music` maps a slot to its
  // lump, and the bytes are found through it.
  EXPECT_NE(named.music.at("E3M4"), "D_E3M4");
  EXPECT_EQ(PlanLump(named, named.music.at("E3M4")), B("track-a"));
  // Slots E3M4 and E1M2 play different lumps, so both tracks travel without a UMAPINFO: track-b,
  // D_E1M1 in its source, goes out as D_E1M2.
  const ResourcePlan plan =
      Plan({Level(doom, "E3M4", "E3M4", "doom.wad"), Level(other, "E1M1", "E1M2", "other.wad")});
  // E4M1 is neither the pack's nor the game's (it has no episode four): D_E3M4 is E3M4's.
  EXPECT_EQ(PlanLumpNames(plan), (std::vector<std::string>{"D_E3M4", "D_E1M2"}));
}

}  // namespace
}  // namespace cairnmill::resources

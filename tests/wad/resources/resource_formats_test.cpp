// The resource lumps' formats: TEXTURE1/PNAMES, ANIMATED/SWITCHES, the music table and
// the namespaces, on lumps written independently of the code (and on Freedoom's own).
#include <gtest/gtest.h>

#include <filesystem>

#include "support/resource_fixture.h"
#include "support/temp_folder.h"
#include "wad/music_names.h"
#include "wad/resources/animations.h"
#include "wad/resources/namespaces.h"
#include "wad/resources/resource_catalog.h"
#include "wad/texture_tables.h"

namespace cairnmill::resources {
namespace {

using namespace cairnmill::testing;

// Holds the parsers and encoders of texture tables, patch names, animations and switches to round
// trips, exact sizes and refusals, and the lookups of lumps, music and namespaces to small tables
// of cases. A texture table stores its patches as indexes into the patch name list, so the list is
// parsed first and encoded last, once the table's encoder has added the names it lacked. The
// fixture builds lumps as strings, which B turns into the Bytes the parsers take. The tests share
// no state.
Bytes B(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

TEST(TextureTables, PlacementsNamePatchesAndWriteBackWithTheSameIndexes) {
  const auto pnames = ParsePnames(B(PnamesLump({"wall1", "WALL2", "PIPE"})));
  EXPECT_EQ(pnames, (std::vector<std::string>{"WALL1", "WALL2", "PIPE"}));
  // Each patch is written as index, x, y: {0, 64, -8} is WALL1 at 64, -8, so the origin has to be
  // read as signed. EMPTY has no patches and must survive the round trip too.
  const std::string lump =
      TextureLump({{"BRICK", 128, 64, {{2, 0, 0}, {0, 64, -8}}}, {"EMPTY", 8, 8, {}}});
  const auto textures = ParseTextureTable(B(lump), pnames, "TEXTURE1");
  ASSERT_EQ(textures.size(), 2u);
  EXPECT_EQ(textures[0].name, "BRICK");
  EXPECT_EQ(textures[0].width, 128);
  ASSERT_EQ(textures[0].patches.size(), 2u);
  EXPECT_EQ(textures[0].patches[0].patch, "PIPE");
  EXPECT_EQ(textures[0].patches[1].patch, "WALL1");
  EXPECT_EQ(textures[0].patches[1].originY, -8);

  // Seeding the names with the parsed list makes PIPE resolve to 2 and WALL1 to 0 again, which is
  // what lets the table come back byte for byte.
  PatchNames written(pnames);
  EXPECT_EQ(EncodeTextureTable(textures, written), B(lump));
  EXPECT_EQ(written.Encode(), B(PnamesLump({"WALL1", "WALL2", "PIPE"})));
}

TEST(TextureTables, NewPatchesAreAppendedAfterTheGivenOnes) {
  PatchNames names({"A", "B"});
  EXPECT_EQ(names.IndexOf("B"), 1);
  EXPECT_EQ(names.IndexOf("NEW"), 2);
  EXPECT_EQ(names.IndexOf("NEW"), 2);
  EXPECT_EQ(names.Names(), (std::vector<std::string>{"A", "B", "NEW"}));
}

TEST(TextureTables, ANameListedTwiceKeepsItsFirstIndex) {
  // The repeat has to stay in the list, since dropping it would shift the indexes after it that a
  // table already uses. NEW therefore gets 3, the length of the list with its duplicate.
  PatchNames names({"A", "B", "A"});
  EXPECT_EQ(names.IndexOf("A"), 0);
  EXPECT_EQ(names.IndexOf("NEW"), 3);
  EXPECT_EQ(names.Names().size(), 4u);
}

// The engines' lookup: the last lump of a name wins, names match whatever their case in
// the directory, and a name no lump could have is nobody's.
TEST(WadIndexLookup, FindsTheLastLumpOfAName) {
  const TempFolder folder;
  const std::string path = folder / "names.wad";
  WriteFile(path, WadBytes({{"FLAT1", "a"},
                            {"flat2", "b"},
                            {"FLAT1", "c"},
                            {"DEHACKED", "d"},
                            {"X", ""},
                            {"FLAT3", "e"}}));
  const WadIndex wad(path);
  // Positions count from 0 in the directory above. Case is ignored on the directory's side alone:
  // flat2 answers to FLAT2, but asking for flat1 finds nothing, so callers must pass upper case.
  const struct {
    const char* name;
    std::optional<size_t> found;
  } cases[] = {
      {"FLAT1", 2},
      {"FLAT2", 1},
      {"DEHACKED", 3},
      {"X", 4},
      {"FLAT3", 5},
      {"flat1", std::nullopt},
      {"FLAT4", std::nullopt},
      {"TOOLONGNAME", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(wad.FindLast(c.name), c.found) << c.name;
}

TEST(TextureTables, TablesThatDoNotFitTheirLumpAreRefused) {
  const std::vector<std::string> pnames{"P"};
  // With a single patch name only index 0 fits, so index 1 is enough to be refused. Losing 3 bytes
  // keeps the count and offset whole but ends the lump inside its record.
  const std::string good = TextureLump({{"T", 64, 64, {{0}}}});
  const struct {
    const char* what;
    std::string lump;
  } cases[] = {
      {"empty", ""},
      {"count past the end", Int32Bytes(1000)},
      {"negative count", Int32Bytes(-1)},
      {"negative offset", Int32Bytes(1) + Int32Bytes(-4)},
      {"record cut short", good.substr(0, good.size() - 3)},
      {"patch index past PNAMES", TextureLump({{"T", 64, 64, {{1}}}})},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(ParseTextureTable(B(c.lump), pnames, "TEXTURE1"), ResourceFormatError) << c.what;
  }
  EXPECT_THROW(ParsePnames(B(Int32Bytes(3) + NameField("ONLY"))), ResourceFormatError);
}

TEST(TextureTables, FreedoomsTablesReadAndWriteBackUnchanged) {
  const std::string iwad = "/usr/share/games/doom/freedoom1.wad";
  if (!std::filesystem::exists(iwad)) GTEST_SKIP() << iwad << " missing (Debian's freedoom)";
  const WadIndex wad(iwad);
  const ResourceCatalog catalog(wad);
  ASSERT_TRUE(catalog.HasTable(1));
  ASSERT_TRUE(catalog.HasTable(2));
  // Both tables index one PNAMES, so one list serves both encodings, and a name added for the
  // first would be seen by the second.
  PatchNames pnames(catalog.Pnames());
  for (int table = 1; table <= 2; ++table) {
    const Bytes written = EncodeTextureTable(catalog.Table(table), pnames);
    EXPECT_EQ(ParseTextureTable(written, catalog.Pnames(), "again"), catalog.Table(table));
  }
  EXPECT_EQ(pnames.Names().size(), catalog.Pnames().size()) << "no patch name was added";
  EXPECT_NE(catalog.FindTexture("STARTAN3"), nullptr);
  EXPECT_TRUE(catalog.FlatLump("NUKAGE1").has_value());
}

TEST(Animations, RecordsReadToTheirEndMarkerAndWriteBack) {
  const std::vector<Animation> animations{{false, "SLIME08", "SLIME05", 8},
                                          {true, "MYFALL4", "MYFALL1", 12}};
  const Bytes lump = EncodeAnimated(animations);
  EXPECT_EQ(lump.size(), 3 * 23u);
  // Two records of 23 bytes fill 0 to 45, so byte 46 is the type byte of the end marker.
  EXPECT_EQ(lump[46], 255);
  EXPECT_EQ(ParseAnimated(lump), animations);
  // Boom's warp flag sits above the texture bit.
  Bytes warped = lump;
  // Byte 23 opens the second record, and 3 is the texture bit 1 plus the flag 2. A reader that
  // compared the type with 1 would take this animation for flats.
  warped[23] = 3;
  EXPECT_TRUE(ParseAnimated(warped)[1].texture);
  // Thirty bytes are one whole record and 7 bytes of the next, with no end marker to stop at.
  EXPECT_THROW(ParseAnimated(Bytes(lump.begin(), lump.begin() + 30)), ResourceFormatError);

  const std::vector<SwitchPair> switches{{"SW1MINE", "SW2MINE", 3}, {"SW1X", "SW2X", 1}};
  const Bytes switchLump = EncodeSwitches(switches);
  EXPECT_EQ(switchLump.size(), 3 * 20u);
  EXPECT_EQ(ParseSwitches(switchLump), switches);
}

TEST(Animations, TheBuiltInListsAreVanillasTables) {
  EXPECT_EQ(BuiltInAnimations().size(), 22u);
  EXPECT_EQ(BuiltInAnimations().front(), (Animation{false, "NUKAGE3", "NUKAGE1", 8}));
  EXPECT_EQ(BuiltInSwitches().size(), 40u);
  EXPECT_EQ(BuiltInSwitches().back(), (SwitchPair{"SW1SKULL", "SW2SKULL", 3}));
}

TEST(Animations, FramesAreEverythingBetweenFirstAndLastInOrder) {
  const std::vector<std::string> order{"A", "B1", "B2", "B3", "C"};
  // Positions in the list decide, not spelling: A to C takes in the B frames. A reversed range or
  // an unknown end gives no frames, and equal ends give one.
  const struct {
    const char* first;
    const char* last;
    std::vector<std::string> frames;
  } cases[] = {{"B1", "B3", {"B1", "B2", "B3"}},
               {"A", "C", order},
               {"B3", "B1", {}},
               {"B1", "NOPE", {}},
               {"C", "C", {"C"}}};
  for (const auto& c : cases) {
    EXPECT_EQ(AnimationFrames(order, c.first, c.last), c.frames) << c.first << ".." << c.last;
  }
}

TEST(MusicNames, EachSlotPlaysItsGamesLump) {
  // Episode four borrows tracks of the earlier ones, so E4M1 maps to D_E3M4. Names outside the
  // games' slots, such as MAP33 or E1M0, give no lump instead of a made-up one.
  const struct {
    const char* map;
    std::optional<std::string> music;
  } cases[] = {{"E1M1", "D_E1M1"},    {"e3m7", "D_E3M7"},    {"E4M1", "D_E3M4"},
               {"E4M9", "D_E1M9"},    {"MAP01", "D_RUNNIN"}, {"MAP07", "D_SHAWN"},
               {"map15", "D_RUNNI2"}, {"MAP30", "D_OPENIN"}, {"MAP32", "D_ULTIMA"},
               {"MAP33", {}},         {"MAP00", {}},         {"E5M1", {}},
               {"E1M0", {}},          {"START", {}}};
  for (const auto& c : cases) EXPECT_EQ(MusicLumpFor(c.map), c.music) << c.map;
}

std::vector<IndexedLump> Directory(const std::vector<std::pair<std::string, int>>& lumps) {
  std::vector<IndexedLump> directory;
  for (const auto& [name, size] : lumps) directory.push_back(IndexedLump{name, 12, size});
  return directory;
}

TEST(Namespaces, FlatsComeFromBetweenTheirMarkersAndPatchesFromOutsideFlatsAndSprites) {
  // Single and double letter markers close each other: FF_START ends at F_END and F_START at
  // FF_END. F1_START and F1_END inside leave the namespace open, and the P_ markers do not take
  // PATCH2 away from the loose lumps.
  const ResourceDirectory found = ScanNamespaces(Directory({{"PATCH1", 100},
                                                            {"FF_START", 0},
                                                            {"F1_START", 0},
                                                            {"LAVA1", 4096},
                                                            {"LAVA2", 4096},
                                                            {"F1_END", 0},
                                                            {"F_END", 0},
                                                            {"S_START", 0},
                                                            {"TROOA1", 300},
                                                            {"S_END", 0},
                                                            {"P_START", 0},
                                                            {"PATCH2", 50},
                                                            {"P_END", 0},
                                                            {"F_START", 0},
                                                            {"LAVA1", 4096},
                                                            {"FF_END", 0},
                                                            {"D_RUNNIN", 900}}));
  // The order keeps LAVA1 twice, from 3 and 14, because it lists positions, while a lookup by name
  // answers with 14.
  EXPECT_EQ(found.flatOrder, (std::vector<std::string>{"LAVA1", "LAVA2", "LAVA1"}));
  EXPECT_EQ(found.flats.Find("LAVA1"), 14u) << "the last of a name";
  EXPECT_EQ(found.flats.Find("LAVA2"), 4u);
  EXPECT_EQ(found.flats.Find("PATCH1"), std::nullopt);
  for (const auto& [name, index] : {std::pair("PATCH1", 0u), {"PATCH2", 11u}, {"D_RUNNIN", 16u}})
    EXPECT_EQ(found.loose.Find(name), index) << name;
  for (const char* name : {"TROOA1", "LAVA1", "LAVA2", "FF_START", "P_START", "S_END", ""})
    EXPECT_EQ(found.loose.Find(name), std::nullopt) << name;
}

}  // namespace
}  // namespace cairnmill::resources

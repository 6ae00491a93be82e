// What a level uses, read from its map lumps in each format, and the rewrite of renamed
// resources that leaves every other byte as it was.
#include "wad/resources/level_usage.h"

#include <gtest/gtest.h>

#include "support/resource_fixture.h"
#include "wad/resources/textmap.h"

namespace cairnmill::resources {
namespace {

using namespace cairnmill::testing;
using namespace std::string_literals;

// Copies by length, not up to a zero byte, so binary records with zeros in them come through
// whole.
Bytes B(const std::string& text) {
  return Bytes(text.begin(), text.end());
}
std::string S(const Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Leaves format at its default, which the callers rely on being the Doom format.
LevelLumps DoomLumps(const std::vector<TestSide>& sides, const std::vector<TestSector>& sectors,
                     const std::vector<int>& things) {
  LevelLumps lumps;
  lumps.sidedefs = B(SidedefsLump(sides));
  lumps.sectors = B(SectorsLump(sectors));
  lumps.things = B(DoomThingsLump(things));
  return lumps;
}

TEST(LevelUsage, DoomFormatNamesEveryTextureFlatAndThingOnce) {
  // Lower-case names are folded to upper case before duplicates merge, so brick1 gives a single
  // BRICK1. The "-" entries mean no texture and are dropped. Type 9999 stays, because usage
  // reports what the map holds without judging it.
  const LevelUsage usage =
      ReadUsage(DoomLumps({{"brick1", "-", "-"}, {"-", "PIPE", "brick1"}, {"-", "-", "SW1MINE"}},
                          {{"FLOOR1", "F_SKY1"}, {"floor1", "CEIL2"}}, {1, 3004, 3004, 9999}));
  EXPECT_EQ(usage.textures, (std::set<std::string>{"BRICK1", "PIPE", "SW1MINE"}));
  EXPECT_EQ(usage.flats, (std::set<std::string>{"CEIL2", "F_SKY1", "FLOOR1"}));
  EXPECT_EQ(usage.thingTypes, (std::set<int>{1, 3004, 9999}));
  EXPECT_TRUE(usage.thingsChecked);
}

TEST(LevelUsage, HexenThingsKeepTheirTypeAtItsOwnPlace) {
  LevelLumps lumps;
  lumps.format = LevelFormat::kHexen;
  // tid, x, y, z, angle, type, flags, special, five args.
  lumps.things = B(Int16Bytes(5) + Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(90) +
                   Int16Bytes(3001) + Int16Bytes(0x107) + std::string(6, '\0'));
  EXPECT_EQ(ReadUsage(lumps).thingTypes, (std::set<int>{3001}));
}

// A thing that no skill spawns, or only multiplayer does, is no type the level needs.
TEST(LevelUsage, OnlyThingsSinglePlayerSpawnsCount) {
  const auto doomThing = [](int type, int flags) {
    return Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(type) + Int16Bytes(flags);
  };
  const auto hexenThing = [](int type, int flags) {
    return std::string(10, '\0') + Int16Bytes(type) + Int16Bytes(flags) + std::string(6, '\0');
  };
  const struct {
    LevelFormat format;
    std::string things;
    std::set<int> types;
  } cases[] = {
      {LevelFormat::kDoom, doomThing(3001, 1) + doomThing(32000, 0), {3001}},    // no skill bit
      {LevelFormat::kDoom, doomThing(3002, 4) + doomThing(3003, 0x17), {3002}},  // multiplayer
      {LevelFormat::kDoom, doomThing(3004, 0x27) + doomThing(3005, 0x47), {3004, 3005}},
      {LevelFormat::kHexen, hexenThing(3001, 0x107) + hexenThing(3002, 0x207), {3001}},
      {LevelFormat::kHexen, hexenThing(3001, 0x100) + hexenThing(3002, 0x102), {3002}},
  };
  for (const auto& c : cases) {
    LevelLumps lumps;
    lumps.format = c.format;
    lumps.things = B(c.things);
    EXPECT_EQ(ReadUsage(lumps).thingTypes, c.types);
  }
  LevelLumps udmf;
  udmf.format = LevelFormat::kUdmf;
  udmf.textmap =
      B("namespace = \"doom\";\n"
        "thing { type = 3001; skill2 = true; single = true; }\n"
        "thing { type = 3002; single = true; }\n"                          // no skill
        "thing { type = 3003; skill1 = true; coop = true; dm = true; }\n"  // multiplayer only
        "thing { skill5 = TRUE; single = true; type = 3004; }\n"
        "thing { type = 3005; skill3 = false; single = true; }\n");
  EXPECT_EQ(ReadUsage(udmf).thingTypes, (std::set<int>{3001, 3004}));
}

TEST(LevelUsage, LumpsThatAreNotWholeRecordsAreRefused) {
  const struct {
    const char* what;
    LevelLumps lumps;
  } cases[] = {
      {"SIDEDEFS", {.sidedefs = Bytes(31)}},
      {"SECTORS", {.sectors = Bytes(25)}},
      {"THINGS", {.things = Bytes(11)}},
      {"Hexen THINGS", {.format = LevelFormat::kHexen, .things = Bytes(10)}},
      {"TEXTMAP string",
       {.format = LevelFormat::kUdmf, .textmap = B("sidedef { texturetop = \"A; }")}},
      {"TEXTMAP comment", {.format = LevelFormat::kUdmf, .textmap = B("/* open")}},
  };
  for (const auto& c : cases) EXPECT_THROW(ReadUsage(c.lumps), ResourceFormatError) << c.what;
}

// Holds names that must not be picked up: in both kinds of comment, in a linedef, and a field name
// inside a string value. Keys vary in case, and BRICK1 serves both as a texture and as a flat.
const char* const kTextmap = R"(namespace = "Doom";
// sidedef { texturetop = "COMMENTED"; }
thing { x = 0.0; y = 0.0; TYPE = 3004; skill1 = true; single = true; }
thing { type = 1; skill4 = true; single = true; }
sidedef
{
  sector = 0;
  TextureTop = "brick1";
  texturemiddle = "-";
  texturebottom = "PIPE"; /* texturebottom = "NOT"; */
}
sector { texturefloor = "FLOOR1"; textureceiling = "BRICK1"; comment = "texturefloor"; }
linedef { texturetop = "NOTASIDE"; }
)";

TEST(LevelUsage, TextmapNamesWhatItsSidedefsSectorsAndThingsHold) {
  LevelLumps lumps;
  lumps.format = LevelFormat::kUdmf;
  lumps.textmap = B(kTextmap);
  const LevelUsage usage = ReadUsage(lumps);
  EXPECT_EQ(usage.textures, (std::set<std::string>{"BRICK1", "PIPE"}));
  EXPECT_EQ(usage.flats, (std::set<std::string>{"BRICK1", "FLOOR1"}));
  EXPECT_EQ(usage.thingTypes, (std::set<int>{1, 3004}));
  EXPECT_TRUE(usage.thingsChecked);

  lumps.textmap = B("namespace = \"zdoom\"; thing { type = 9001; }");
  EXPECT_FALSE(ReadUsage(lumps).thingsChecked) << "ZDoom numbers things its own way";
  lumps.textmap = B("namespace = \"DSDA\"; thing { type = 3004; }");
  EXPECT_TRUE(ReadUsage(lumps).thingsChecked) << "DSDA-Doom's namespace numbers things as Doom";
  lumps.textmap = B("namespace = \"heretic\"; thing { type = 3004; }");
  EXPECT_FALSE(ReadUsage(lumps).thingsChecked) << "Heretic's things are no Doom things";
}

// A level's lumps are read in blocks: what it names may not depend on where the blocks
// end, within a record, a word, a string, a comment or an assignment.
TEST(LevelUsage, LumpsReadInPiecesNameWhatTheWholeLumpsName) {
  const auto inPieces = [](const LevelLumps& lumps, size_t piece) {
    LevelUsageReader reader(lumps.format);
    const auto read = [&](UsageLump lump, const Bytes& bytes) {
      for (size_t at = 0; at < bytes.size(); at += piece)
        reader.Read(lump, std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
      reader.End(lump);
    };
    read(UsageLump::kSidedefs, lumps.sidedefs);
    read(UsageLump::kSectors, lumps.sectors);
    read(UsageLump::kThings, lumps.things);
    read(UsageLump::kTextmap, lumps.textmap);
    return reader.Take();
  };
  // Words split from the '{' or '=' after them, a '/' that starts a comment, a block
  // comment, a line comment at the very end, numbers, and names seen twice.
  const std::string textmap = std::string(kTextmap) +
                              "thing\n{ type = 3001; skill3 = true; single = true; } /\n"
                              "sidedef/* c */{ texturemiddle = \"MIDTEX\"; texturetop=\"PIPE\";}"
                              "sector { texturefloor = \"brick1\"; } // the end";
  LevelLumps udmf;
  udmf.format = LevelFormat::kUdmf;
  udmf.textmap = B(textmap);
  const LevelUsage whole = ReadUsage(udmf);
  EXPECT_EQ(whole.textures, (std::set<std::string>{"BRICK1", "MIDTEX", "PIPE"}));
  EXPECT_EQ(whole.flats, (std::set<std::string>{"BRICK1", "FLOOR1"}));
  EXPECT_EQ(whole.thingTypes, (std::set<int>{1, 3001, 3004}));
  const LevelLumps doom = DoomLumps({{"brick1", "-", "-"}, {"-", "PIPE", "brick1"}},
                                    {{"FLOOR1", "F_SKY1"}, {"PIPE", "CEIL2"}}, {1, 3004, 9999});
  const LevelUsage wholeDoom = ReadUsage(doom);
  EXPECT_EQ(wholeDoom.flats, (std::set<std::string>{"CEIL2", "F_SKY1", "FLOOR1", "PIPE"}))
      << "a texture's name seen is no flat's";
  for (size_t piece = 1; piece <= textmap.size(); ++piece) {
    const LevelUsage text = inPieces(udmf, piece);
    EXPECT_EQ(text.textures, whole.textures) << piece;
    EXPECT_EQ(text.flats, whole.flats) << piece;
    EXPECT_EQ(text.thingTypes, whole.thingTypes) << piece;
    EXPECT_EQ(text.thingsChecked, whole.thingsChecked) << piece;
    const LevelUsage binary = inPieces(doom, piece);
    EXPECT_EQ(binary.textures, wholeDoom.textures) << piece;
    EXPECT_EQ(binary.flats, wholeDoom.flats) << piece;
    EXPECT_EQ(binary.thingTypes, wholeDoom.thingTypes) << piece;
  }
  // Damage found in pieces as in the whole: a lump cut short, a string left open.
  LevelLumps cut = doom;
  cut.things.pop_back();
  EXPECT_THROW(inPieces(cut, 7), ResourceFormatError);
  udmf.textmap = B("sidedef { texturetop = \"A; }");
  EXPECT_THROW(inPieces(udmf, 3), ResourceFormatError);
}

TEST(LevelUsage, RenamesRewriteOnlyTheNamedFields) {
  // The keys are upper case while the lumps also hold brick1, so matching has to ignore case.
  const Renames textures{{"BRICK1", "BRICK101"}};
  const Renames flats{{"FLOOR1", "FLOOR101"}};
  const Bytes sides = RenameInSidedefs(B(SidedefsLump({{"brick1", "PIPE", "BRICK1"}})), textures);
  EXPECT_EQ(S(sides), SidedefsLump({{"BRICK101", "PIPE", "BRICK101"}}));
  // The ceiling BRICK1 stays because only the flat renames apply to sectors, and they do not list
  // it.
  const Bytes sectors = RenameInSectors(B(SectorsLump({{"FLOOR1", "BRICK1"}})), flats);
  EXPECT_EQ(S(sectors), SectorsLump({{"FLOOR101", "BRICK1"}})) << "a flat is not a texture";

  const std::string rewritten = S(RenameInTextmap(B(kTextmap), textures, flats));
  // The search is case-sensitive and includes the quotes, so "brick1" finds only the sidedef's
  // upper texture and leaves the ceiling's "BRICK1" alone. Each new name is two characters longer,
  // so the text after it moves.
  std::string expected = kTextmap;
  expected.replace(expected.find("\"brick1\""), 8, "\"BRICK101\"");
  expected.replace(expected.find("\"FLOOR1\""), 8, "\"FLOOR101\"");
  EXPECT_EQ(rewritten, expected);
  // With nothing to rename, even comments, spacing and the case of keys come back unchanged.
  EXPECT_EQ(S(RenameInTextmap(B(kTextmap), {}, {})), kTextmap);
}

// A rename is made as the bytes come, never on a whole lump: where the pieces end (within a
// record, a word, a string, a comment or an assignment) changes no byte handed on.
TEST(LevelUsage, RenamesMadeInPiecesWriteWhatTheWholeRewriteWrites) {
  const Renames textures{{"BRICK1", "BRICK101"}, {"LONGNAME", "LONGNA01"}};
  const Renames flats{{"FLOOR1", "FL1"}};
  const auto inPieces = [&](UsageLump lump, const std::string& bytes, size_t piece) {
    std::string out;
    size_t calls = 0;
    const LumpSink sink = [&](std::span<const uint8_t> made) {
      out.append(made.begin(), made.end());
      ++calls;
    };
    const Bytes whole = B(bytes);
    const auto feed = [&](auto& renamer) {
      for (size_t at = 0; at < whole.size(); at += piece)
        renamer.Read(std::span(whole).subspan(at, std::min(piece, whole.size() - at)));
      renamer.End();
    };
    if (lump == UsageLump::kTextmap) {
      TextmapRenamer renamer(textures, flats, sink);
      feed(renamer);
      EXPECT_LE(calls, 1u) << "a short text goes on in one block";
    } else {
      RecordRenamer renamer(lump, lump == UsageLump::kSidedefs ? textures : flats, sink);
      feed(renamer);
    }
    return out;
  };
  const struct {
    UsageLump lump;
    std::string bytes;
    std::string renamed;
  } cases[] = {
      {UsageLump::kTextmap, "sidedef{texturetop=\"brick1\";}", "sidedef{texturetop=\"BRICK101\";}"},
      // Block and key in any case; a comment, a key outside its block and a word kept.
      {UsageLump::kTextmap,
       "SideDef // texturetop = \"BRICK1\"\n{ TextureMiddle = \"Brick1\" ; texturebottom = BRICK1;"
       " /* texturetop = \"BRICK1\" */ texturefloor = \"FLOOR1\"; }\n"
       "sector { texturetop = \"BRICK1\"; textureceiling=\"floor1\"; comment = \"FLOOR1\"; }",
       "SideDef // texturetop = \"BRICK1\"\n{ TextureMiddle = \"BRICK101\" ; texturebottom = "
       "BRICK1;"
       " /* texturetop = \"BRICK1\" */ texturefloor = \"FLOOR1\"; }\n"
       "sector { texturetop = \"BRICK1\"; textureceiling=\"FL1\"; comment = \"FLOOR1\"; }"},
      // A name as the engines read it: up to a zero byte; longer than eight, none a WAD has.
      {UsageLump::kTextmap,
       "sidedef { texturetop = \"BRICK1\0x\"; texturemiddle = \"LONGNAMES\"; "
       "texturebottom = \"longname\"; }"s,
       "sidedef { texturetop = \"BRICK101\"; texturemiddle = \"LONGNAMES\"; "
       "texturebottom = \"LONGNA01\"; }"},
      // The last value, its text ending at once.
      {UsageLump::kTextmap, "sidedef { texturetop = \"BRICK1\"",
       "sidedef { texturetop = \"BRICK101\""},
      {UsageLump::kSidedefs, SidedefsLump({{"brick1", "PIPE", "BRICK1"}, {"-", "LONGNAME", "-"}}),
       SidedefsLump({{"BRICK101", "PIPE", "BRICK101"}, {"-", "LONGNA01", "-"}})},
      {UsageLump::kSectors, SectorsLump({{"FLOOR1", "BRICK1"}, {"F_SKY1", "floor1"}}),
       SectorsLump({{"FL1", "BRICK1"}, {"F_SKY1", "FL1"}})},
  };
  for (const auto& c : cases) {
    for (size_t piece = 1; piece <= c.bytes.size(); ++piece)
      ASSERT_EQ(inPieces(c.lump, c.bytes, piece), c.renamed)
          << c.bytes << " in pieces of " << piece;
  }
  // Damage found when the lump ends, wherever the pieces end.
  const std::string cut = SidedefsLump({{"BRICK1", "-", "-"}}).substr(1);
  for (size_t piece : {size_t{1}, size_t{7}, cut.size()})
    EXPECT_THROW(inPieces(UsageLump::kSidedefs, cut, piece), ResourceFormatError) << piece;
  EXPECT_THROW(inPieces(UsageLump::kTextmap, "sidedef { texturetop = \"BRICK1; }", 5),
               ResourceFormatError);
}

// A text map far larger than a block is handed on in blocks, none of it held whole, with
// the renamed names where they were.
TEST(LevelUsage, ALongTextmapIsRenamedBlockByBlock) {
  const std::string side = "sidedef { texturemiddle = \"BRICK1\"; }\n";
  std::string text;
  while (text.size() < (size_t{1} << 20)) text += side;
  const Renames textures{{"BRICK1", "BRICK101"}};
  size_t largest = 0;
  std::string out;
  const LumpSink sink = [&](std::span<const uint8_t> made) {
    largest = std::max(largest, made.size());
    out.append(made.begin(), made.end());
  };
  TextmapRenamer renamer(textures, {}, sink);
  for (size_t at = 0; at < text.size(); at += 65536)
    renamer.Read(std::span(reinterpret_cast<const uint8_t*>(text.data()) + at,
                           std::min<size_t>(65536, text.size() - at)));
  renamer.End();
  std::string expected;
  for (size_t at = 0; at < text.size(); at += side.size())
    expected += "sidedef { texturemiddle = \"BRICK101\"; }\n";
  EXPECT_EQ(out, expected);
  EXPECT_LE(largest, size_t{1} << 17) << "handed on a block at a time";
}

}  // namespace
}  // namespace cairnmill::resources

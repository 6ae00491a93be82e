/*
 * Checks that a level's exits, sector tags and thing counts are read right from binary Doom and
 * Hexen lumps and from UDMF text. Small builders lay out single records as byte strings, which the
 * tests join into lumps. Whole lumps go through ReadLevelFacts or ReadUdmfFacts. The last test
 * gives the same bytes to a LevelFactsReader piece by piece, with End after each lump and Take
 * once at the close, and expects the same facts.
 */
#include "wad/umapinfo/level_facts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "support/wad_fixture.h"

namespace cairnmill::umapinfo {
namespace {

using cairnmill::testing::Int16Bytes;

// A Doom linedef is seven 16-bit fields, 14 bytes, with the special at bytes 6 and 7. The closing
// -1 says that the line has no second side.
std::string DoomLine(int special, int tag = 0) {
  return Int16Bytes(0) + Int16Bytes(1) + Int16Bytes(0) + Int16Bytes(special) + Int16Bytes(tag) +
         Int16Bytes(0) + Int16Bytes(-1);
}
// Ten bytes, the type at bytes 6 and 7. The flags after it are 7, a number the counting test also
// looks up as a type.
std::string DoomThing(int type) {
  return Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(90) + Int16Bytes(type) + Int16Bytes(7);
}
// Sixteen bytes: the special is a single byte here, so it can't pass 255, and five argument bytes
// follow it.
std::string HexenLine(int special) {
  return Int16Bytes(0) + Int16Bytes(1) + Int16Bytes(0) +
         std::string(1, static_cast<char>(special)) + std::string(5, '\0') + Int16Bytes(0) +
         Int16Bytes(-1);
}
// Twenty bytes with the type at byte 10, so reading these as ten-byte Doom things would miss it.
std::string HexenThing(int type) {
  return std::string(10, '\0') + Int16Bytes(type) + std::string(8, '\0');
}
// The tag is the last two of a sector's 26 bytes.
std::string Sector(int tag) {
  return std::string(22, '\0') + Int16Bytes(0) + Int16Bytes(tag);
}

struct FactsCase {
  const char* what;
  LevelLumps lumps;
  bool normalExit;
  bool secretExit;
  // The whole set is compared, so a tag that should be passed over fails the case too: sector tag
  // 3 below must not appear beside 666 and 667.
  std::set<int> tags;
};

// The same number means different things by format: 11 is an exit in a Doom line but not in a
// Hexen one, and 51 is a secret exit in UDMF's doom namespace but not in its zdoom one. The cut
// record keeps 13 of 14 bytes, its special among them, and still must not count. In the damaged
// text the closed linedef counts, while the sector that never closes adds no tag.
TEST(LevelFacts, FindsExitsAndBossTagsInEveryFormat) {
  const FactsCase cases[] = {
      {"switch exit", {.linedefs = DoomLine(1) + DoomLine(11)}, true, false, {}},
      {"walk-over secret exit", {.linedefs = DoomLine(124)}, false, true, {}},
      {"gun exits", {.linedefs = DoomLine(197) + DoomLine(198)}, true, true, {}},
      {"no exit, boss tags",
       {.linedefs = DoomLine(1), .sectors = Sector(666) + Sector(667) + Sector(3)},
       false,
       false,
       {666, 667}},
      {"a record cut short is not read",
       {.linedefs = DoomLine(11).substr(0, 13)},
       false,
       false,
       {}},
      {"Hexen exits",
       {.linedefs = HexenLine(243) + HexenLine(244), .hexenFormat = true},
       true,
       true,
       {}},
      {"Hexen 11 is no exit", {.linedefs = HexenLine(11), .hexenFormat = true}, false, false, {}},
      {"UDMF in Doom's numbers",
       {.textmap = "namespace = \"doom\";\nlinedef { v1 = 0; v2 = 1; special = 51; }\n"
                   "sector { heightfloor = -8; id = 666; }\n"},
       false,
       true,
       {666}},
      {"UDMF in ZDoom's numbers",
       {.textmap = "namespace=\"zdoom\"; linedef{special=243;arg0=1;} linedef{special=51;}"},
       true,
       false,
       {}},
      {"damaged UDMF keeps what came before",
       {.textmap = "namespace = \"doom\"; linedef { special = 11; } sector { id = 666 "},
       true,
       false,
       {}},
  };
  for (const FactsCase& c : cases) {
    const LevelFacts facts = ReadLevelFacts(c.lumps);
    EXPECT_EQ(facts.normalExit, c.normalExit) << c.what;
    EXPECT_EQ(facts.secretExit, c.secretExit) << c.what;
    EXPECT_EQ(facts.sectorTags, c.tags) << c.what;
  }
}

TEST(LevelFacts, CountsTheThingsOnTheMap) {
  const LevelFacts doom = ReadLevelFacts({.things = DoomThing(16) + DoomThing(16) + DoomThing(1)});
  EXPECT_EQ(doom.Count(16), 2);
  EXPECT_EQ(doom.Count(1), 1);
  // No thing has type 7, but both types' records carry it as their flags, so a count here would
  // mean the wrong field was read.
  EXPECT_EQ(doom.Count(7), 0);
  const LevelFacts hexen = ReadLevelFacts({.things = HexenThing(7), .hexenFormat = true});
  EXPECT_EQ(hexen.Count(7), 1);
  const LevelFacts udmf = ReadLevelFacts({.textmap = "thing { x = 1.5; type = 3003; }"});
  EXPECT_EQ(udmf.Count(3003), 1);
}

// A build reads a level's lumps in blocks: the facts may not depend on where the blocks
// end, within a record, a token, a string or a comment.
TEST(LevelFacts, LumpsReadInPiecesGiveTheFactsOfTheWholeLumps) {
  // Holds what is easily misread when cut: a block comment over two lines, an exponent with a
  // sign, a negative type, and a string with '}' and ';' in it that must not end the value or the
  // block.
  const std::string textmap =
      "// a comment\nnamespace = \"zdoom\";\n/* block\ncomment */ thing { type = 16; x = 1.5e-3; }"
      "\nthing{type=16;} linedef { special = 243; comment = \"a } ; string\"; }"
      "sector { id = 666; } thing { type = -7; }";
  const std::string damaged = textmap + " sector { id = 667 ";
  struct Lump {
    FactsLump lump;
    std::string bytes;
  };
  // The things end in one stray byte, 21 in all, which must neither count as a record nor run on
  // into the sectors read next. The order matters: the whole reading below picks these by index.
  const std::vector<Lump> doom{{FactsLump::kLinedefs, DoomLine(1) + DoomLine(51) + DoomLine(11)},
                               {FactsLump::kThings, DoomThing(16) + DoomThing(3003) + "\x01"},
                               {FactsLump::kSectors, Sector(667) + Sector(666)}};
  const auto inPieces = [](const std::vector<Lump>& lumps, bool hexen, size_t piece) {
    LevelFactsReader reader(hexen);
    for (const Lump& lump : lumps) {
      // The last piece may be shorter, as substr stops at the end of the bytes.
      for (size_t at = 0; at < lump.bytes.size(); at += piece)
        reader.Read(lump.lump, std::string_view(lump.bytes).substr(at, piece));
      reader.End(lump.lump);
    }
    return reader.Take();
  };
  const auto expectSame = [](const LevelFacts& got, const LevelFacts& whole, size_t piece) {
    EXPECT_EQ(got.normalExit, whole.normalExit) << piece;
    EXPECT_EQ(got.secretExit, whole.secretExit) << piece;
    EXPECT_EQ(got.sectorTags, whole.sectorTags) << piece;
    // Type 1 is in none of these lumps, but it would turn up if a 16 were cut after its first
    // digit and taken for a whole number.
    for (const int type : {16, 3003, -7, 1, 0}) EXPECT_EQ(got.Count(type), whole.Count(type));
  };
  // The whole readings are checked by themselves first, since two readings that both found nothing
  // would also agree.
  const LevelFacts wholeText = ReadUdmfFacts(textmap);
  EXPECT_TRUE(wholeText.normalExit);
  EXPECT_EQ(wholeText.Count(16), 2);
  EXPECT_EQ(wholeText.Count(-7), 1);
  EXPECT_EQ(wholeText.sectorTags, std::set<int>{666});
  const LevelFacts wholeDamaged = ReadUdmfFacts(damaged);
  const LevelFacts wholeDoom = ReadLevelFacts(
      {.things = doom[1].bytes, .linedefs = doom[0].bytes, .sectors = doom[2].bytes});
  EXPECT_EQ(wholeDoom.Count(16), 1);
  EXPECT_EQ(wholeDoom.sectorTags, (std::set<int>{666, 667}));
  // Megabytes of blanks between blocks, as a text map padded with zero bytes has.
  const std::string padded = "thing { type = 16; }" + std::string(3 << 20, '\0') + " \n" +
                             std::string(2 << 20, ' ') + "linedef { special = 11; }";
  // The text names no namespace, and its special 11 still counts as an exit, as in Doom's numbers.
  const LevelFacts wholePadded = ReadUdmfFacts(padded);
  EXPECT_TRUE(wholePadded.normalExit);
  EXPECT_EQ(wholePadded.Count(16), 1);
  // Only large pieces here, as single bytes would take over five million reads. At a mebibyte
  // each, some pieces hold nothing but blanks.
  for (const size_t piece : {size_t{4096}, size_t{65536}, size_t{1} << 20})
    expectSame(inPieces({{FactsLump::kTextmap, padded}}, false, piece), wholePadded, piece);
  // Every length from one byte up puts a cut at each place in the text. The damaged text is longer
  // than the last length, so it comes in at least two pieces throughout.
  for (size_t piece = 1; piece <= textmap.size(); ++piece) {
    expectSame(inPieces({{FactsLump::kTextmap, textmap}}, false, piece), wholeText, piece);
    expectSame(inPieces({{FactsLump::kTextmap, damaged}}, false, piece), wholeDamaged, piece);
    expectSame(inPieces(doom, false, piece), wholeDoom, piece);
  }
}

}  // namespace
}  // namespace cairnmill::umapinfo

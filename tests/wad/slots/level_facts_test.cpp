/*
 * Checks the facts drawn from a level's lumps: which exits its lines offer, which boss tags its
 * sectors carry and how many things of each type it holds. Small helpers build records byte by
 * byte, and the tests feed them through three ways in: ReadLevelFacts for a set of whole lumps,
 * ReadUdmfFacts for a text map, and LevelFactsReader for lumps that arrive in blocks. The reader
 * is driven in a fixed order: Read for each block, End once per lump, Take for the result, and
 * Restart before another level. Later tests compare two ways of reading the same bytes, and also
 * check absolute numbers so that two equally wrong readings cannot pass.
 */
#include "wad/slots/level_facts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/wad_fixture.h"

namespace cairnmill::slots {
namespace {

using cairnmill::testing::Int16Bytes;
using namespace std::string_literals;

std::vector<uint8_t> B(std::string_view bytes) {
  return {bytes.begin(), bytes.end()};
}

// Seven 16-bit fields make a 14-byte record, with the special at byte 6 and the tag at byte 8. The
// reader finds fields by position, so order and widths must stay as they are.
std::string DoomLine(int special, int tag = 0) {
  return Int16Bytes(0) + Int16Bytes(1) + Int16Bytes(0) + Int16Bytes(special) + Int16Bytes(tag) +
         Int16Bytes(0) + Int16Bytes(-1);
}
// Ten bytes, the type at byte 6. The 7 in the last field is there on every thing, so a reader that
// took the wrong field would count things of type 7.
std::string DoomThing(int type) {
  return Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(90) + Int16Bytes(type) + Int16Bytes(7);
}
// Sixteen bytes. The special is a single byte at offset 6, followed by five argument bytes, so
// only values up to 255 survive the cast.
std::string HexenLine(int special) {
  return Int16Bytes(0) + Int16Bytes(1) + Int16Bytes(0) +
         std::string(1, static_cast<char>(special)) + std::string(5, '\0') + Int16Bytes(0) +
         Int16Bytes(-1);
}
// Twenty bytes, with the type at byte 10 rather than at byte 6 as in the Doom record.
std::string HexenThing(int type) {
  return std::string(10, '\0') + Int16Bytes(type) + std::string(8, '\0');
}
// Twenty-six bytes, the tag in the last two.
std::string Sector(int tag) {
  return std::string(22, '\0') + Int16Bytes(0) + Int16Bytes(tag);
}

struct FactsCase {
  const char* what;
  LevelLumps lumps;
  bool normalExit;
  bool secretExit;
  // Only the boss tags are expected here: a sector tagged 3 in the cases below leaves no trace in
  // the set.
  std::set<int> tags;
};

// The same number means different things by format: 11 is an exit in Doom's numbers and none in
// Hexen's, while 243 and 244 are the normal and the secret exit in Hexen's and ZDoom's. The text
// cases leave the format unset, so a filled textmap alone must select the text reading. The record
// cut to 13 of its 14 bytes still holds its whole special, 11, and must be ignored all the same.
TEST(LevelFacts, FindsExitsAndBossTagsInEveryFormat) {
  const FactsCase cases[] = {
      {"switch exit", {.linedefs = B(DoomLine(1) + DoomLine(11))}, true, false, {}},
      {"walk-over secret exit", {.linedefs = B(DoomLine(124))}, false, true, {}},
      {"gun exits", {.linedefs = B(DoomLine(197) + DoomLine(198))}, true, true, {}},
      {"no exit, boss tags",
       {.linedefs = B(DoomLine(1)), .sectors = B(Sector(666) + Sector(667) + Sector(3))},
       false,
       false,
       {666, 667}},
      {"a record cut short is not read",
       {.linedefs = B(DoomLine(11).substr(0, 13))},
       false,
       false,
       {}},
      {"Hexen exits",
       {.format = LevelFormat::kHexen, .linedefs = B(HexenLine(243) + HexenLine(244))},
       true,
       true,
       {}},
      {"Hexen 11 is no exit",
       {.format = LevelFormat::kHexen, .linedefs = B(HexenLine(11))},
       false,
       false,
       {}},
      {"UDMF in Doom's numbers",
       {.textmap = B("namespace = \"doom\";\nlinedef { v1 = 0; v2 = 1; special = 51; }\n"
                     "sector { heightfloor = -8; id = 666; }\n")},
       false,
       true,
       {666}},
      {"UDMF in ZDoom's numbers",
       {.textmap = B("namespace=\"zdoom\"; linedef{special=243;arg0=1;} linedef{special=51;}")},
       true,
       false,
       {}},
      {"UDMF in Hexen's numbers, its namespace in any case",
       {.textmap =
            B("namespace = \"Hexen\"; linedef { special = 244; } linedef { special = 11; }")},
       false,
       true,
       {}},
      {"UDMF of a namespace not known takes Doom's numbers",
       {.textmap = B("namespace = \"someport\"; linedef { special = 11; }")},
       true,
       false,
       {}},
      {"damaged UDMF keeps what came before",
       {.textmap = B("namespace = \"doom\"; linedef { special = 11; } sector { id = 666 ")},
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
  const LevelFacts doom =
      ReadLevelFacts({.things = B(DoomThing(16) + DoomThing(16) + DoomThing(1))});
  EXPECT_EQ(doom.Count(16), 2);
  EXPECT_EQ(doom.Count(1), 1);
  // Type 7 stands only in the last field of these records, so a count here would mean the wrong
  // bytes were read.
  EXPECT_EQ(doom.Count(7), 0);
  const LevelFacts hexen =
      ReadLevelFacts({.format = LevelFormat::kHexen, .things = B(HexenThing(7))});
  EXPECT_EQ(hexen.Count(7), 1);
  const LevelFacts udmf = ReadLevelFacts({.textmap = B("thing { x = 1.5; type = 3003; }")});
  EXPECT_EQ(udmf.Count(3003), 1);
}

// A build keeps one reader for all the levels of a source: each level's facts are its
// own, whatever came before (another format, many kinds of things, a level left half read).
TEST(LevelFacts, AReaderKeptFromLevelToLevelGivesEachItsOwnFacts) {
  // Zero, a negative type and 4095 sit at the edges of the range, and the 300 types from 4096 to
  // 4395 lie beyond it: 304 kinds in all, one thing of each.
  std::string things = DoomThing(16) + DoomThing(0) + DoomThing(-7) + DoomThing(4095);
  for (int type = 4096; type < 4096 + 300; ++type) things += DoomThing(type);  // past the table
  // Lines in fours, most without a special: the exit is the sixth.
  std::string lines;
  // Nine lines make two fours and one left over, with the exit second in the second four.
  for (int i = 0; i < 9; ++i) lines += DoomLine(i == 5 ? 51 : 0);
  const std::vector<std::pair<FactsLump, std::string>> first{{FactsLump::kThings, things},
                                                             {FactsLump::kLinedefs, lines},
                                                             {FactsLump::kSectors, Sector(666)}};
  // No sectors lump here, and type 16 again: a tag 666 or a second thing 16 in the result could
  // only come from the level read before.
  const std::vector<std::pair<FactsLump, std::string>> hexen{
      {FactsLump::kThings, HexenThing(16)}, {FactsLump::kLinedefs, HexenLine(243)}};
  // End closes each lump before the next begins, and Take comes once, after the last.
  const auto read = [](LevelFactsReader& reader, const auto& lumps) {
    for (const auto& [lump, bytes] : lumps) {
      reader.Read(lump, bytes);
      reader.End(lump);
    }
    return reader.Take();
  };
  LevelFactsReader kept(LevelFormat::kDoom);
  const LevelFacts doom = read(kept, first);
  EXPECT_TRUE(doom.secretExit);
  EXPECT_FALSE(doom.normalExit);
  EXPECT_EQ(doom.sectorTags, std::set<int>{666});
  for (const int type : {16, 0, -7, 4095, 4096, 4395}) EXPECT_EQ(doom.Count(type), 1) << type;
  EXPECT_EQ(doom.thingCounts.Types().size(), 304u);
  // The things were fed as 16, 0, -7, so the order is the reader's work. Comparing two Types()
  // lists with == relies on it.
  EXPECT_TRUE(std::is_sorted(doom.thingCounts.Types().begin(), doom.thingCounts.Types().end()));

  kept.Restart(LevelFormat::kHexen);
  const LevelFacts second = read(kept, hexen);
  EXPECT_TRUE(second.normalExit);
  EXPECT_FALSE(second.secretExit);
  EXPECT_TRUE(second.sectorTags.empty());
  EXPECT_EQ(second.thingCounts.Types(), (std::vector<std::pair<int, int>>{{16, 1}}));

  // Half a level, then a new start: nothing of the half is counted.
  kept.Restart(LevelFormat::kDoom);
  // 25 bytes are two whole records and half a third, with no End. Had Restart kept them, 16 would
  // count twice and the five loose bytes would shift the records that follow.
  kept.Read(FactsLump::kThings, things.substr(0, 25));
  kept.Restart(LevelFormat::kDoom);
  const LevelFacts again = read(kept, first);
  EXPECT_EQ(again.thingCounts.Types(), doom.thingCounts.Types());
  EXPECT_EQ(again.secretExit, doom.secretExit);
}

// A build reads a level's lumps in blocks: the facts may not depend on where the blocks
// end, within a record, a token, a string or a comment.
TEST(LevelFacts, LumpsReadInPiecesGiveTheFactsOfTheWholeLumps) {
  const std::string textmap =
      "// a comment\nnamespace = \"zdoom\";\n/* block\ncomment */ thing { type = 16; x = 1.5e-3; }"
      "\nthing{type=16;} linedef { special = 243; comment = \"a } ; string\"; }"
      "sector { id = 666; } thing { type = -7; }";
  // The last sector never closes, so the end of input falls inside a block.
  const std::string damaged = textmap + " sector { id = 667 ";
  struct Lump {
    FactsLump lump;
    std::string bytes;
  };
  // The lone byte after the two things is the start of a record that never completes. The order
  // here, lines before things, is what the indexes into doom below depend on.
  const std::vector<Lump> doom{{FactsLump::kLinedefs, DoomLine(1) + DoomLine(51) + DoomLine(11)},
                               {FactsLump::kThings, DoomThing(16) + DoomThing(3003) + "\x01"},
                               {FactsLump::kSectors, Sector(667) + Sector(666)}};
  // The last piece may be shorter, and End follows it so that a remainder can be settled. A piece
  // of zero would never advance.
  const auto inPieces = [](const std::vector<Lump>& lumps, LevelFormat format, size_t piece) {
    LevelFactsReader reader(format);
    for (const Lump& lump : lumps) {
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
    // Types 1 and 0 occur in none of the inputs. They catch a number counted before it is
    // complete, such as the 1 of a 16 split between two pieces.
    for (const int type : {16, 3003, -7, 1, 0})
      EXPECT_EQ(got.Count(type), whole.Count(type)) << piece;
  };
  const LevelFacts wholeText = ReadUdmfFacts(textmap);
  EXPECT_TRUE(wholeText.normalExit);
  EXPECT_EQ(wholeText.Count(16), 2);
  EXPECT_EQ(wholeText.Count(-7), 1);
  EXPECT_EQ(wholeText.sectorTags, std::set<int>{666});
  const LevelFacts wholeDamaged = ReadUdmfFacts(damaged);
  const LevelFacts wholeDoom = ReadLevelFacts(
      {.things = B(doom[1].bytes), .linedefs = B(doom[0].bytes), .sectors = B(doom[2].bytes)});
  EXPECT_EQ(wholeDoom.Count(16), 1);
  EXPECT_EQ(wholeDoom.sectorTags, (std::set<int>{666, 667}));
  // Megabytes of blanks between blocks, as a text map padded with zero bytes has.
  const std::string padded = "thing { type = 16; }" + std::string(3 << 20, '\0') + " \n" +
                             std::string(2 << 20, ' ') + "linedef { special = 11; }";
  const LevelFacts wholePadded = ReadUdmfFacts(padded);
  EXPECT_TRUE(wholePadded.normalExit);
  EXPECT_EQ(wholePadded.Count(16), 1);
  // Even at the largest size, some pieces hold nothing but blanks.
  for (const size_t piece : {size_t{4096}, size_t{65536}, size_t{1} << 20})
    expectSame(inPieces({{FactsLump::kTextmap, padded}}, LevelFormat::kUdmf, piece), wholePadded,
               piece);
  // A block far longer than a piece, its counted field last: the pieces it spans are
  // added to it until it is whole, and the blocks after it are read where they lie.
  std::string longBlock = "thing { ";
  // Each field holds a closing brace inside a string, which must not end the block. The fields
  // come to about 349,000 bytes, more than five pieces of the largest size used below.
  for (int i = 0; i < 20000; ++i) longBlock += "user_" + std::to_string(i) + " = \"}\"; ";
  longBlock += "type = 3003; } linedef { special = 51; } thing { type = 16; }";
  const LevelFacts wholeLong = ReadUdmfFacts(longBlock);
  EXPECT_EQ(wholeLong.Count(3003), 1);
  EXPECT_TRUE(wholeLong.secretExit);
  for (const size_t piece : {size_t{7}, size_t{300}, size_t{4096}, size_t{65536}})
    expectSame(inPieces({{FactsLump::kTextmap, longBlock}}, LevelFormat::kUdmf, piece), wholeLong,
               piece);
  // As the size grows, the first piece ends at each position of the text in turn, so no place for
  // a cut goes untried.
  for (size_t piece = 1; piece <= textmap.size(); ++piece) {
    expectSame(inPieces({{FactsLump::kTextmap, textmap}}, LevelFormat::kUdmf, piece), wholeText,
               piece);
    expectSame(inPieces({{FactsLump::kTextmap, damaged}}, LevelFormat::kUdmf, piece), wholeDamaged,
               piece);
    expectSame(inPieces(doom, LevelFormat::kDoom, piece), wholeDoom, piece);
  }
}

// Most blocks of a text map are read 64 bytes at a time, the rest (a comment or an escape
// in them, damage) token by token: the facts are the same either way. A comment after
// each '{' sends every block the second way.
TEST(LevelFacts, ABlockReadQuicklyGivesTheFactsOfOneReadTokenByToken) {
  std::string plain = "// Written by a map editor\nnamespace = \"zdoom\";\n";
  for (int i = 0; i < 40; ++i) {
    const std::string n = std::to_string(i);
    plain += "vertex // " + n + "\n{\nx = " + n + ".000;\ny = 0.000;\n}\n\n";
    // The first special is 243 in every round, yet only the second may count: otherwise the 244 of
    // round 7 would be lost and no secret exit found.
    plain += "LineDef {v1=" + n + ";v2=0;SPECIAL = 243; special=" +
             (i == 5   ? "243"
              : i == 7 ? "244"
                       : n) +
             ";}\n";  // the last one counts
    plain += "sidedef\t{ sector = 0; texturemiddle = \"ST;}R\"; }\n";
    // An id written with a plus sign does not count as a tag, which is why the whole text gives
    // 666 alone.
    plain += "sector /* " + n + " */ { id = " + (i == 3 ? "666" : "+667") + "; }\n";
    // The s suffix keeps the zero byte at the end, which a plain literal would drop when appended.
    // The field user_type must not be taken for type.
    plain += "thing{type=" + std::to_string(3000 + i % 7) + ";x=1.5;user_type=9;}\0"s;
    plain += "THING { Type = " + std::string(i % 2 ? "-7" : "1.5") + "; }\n";
    if (i % 10 == 9) plain += "thing // a { and a \" in a comment\n{ type = 3000; }\n";
  }
  const std::string variants[] = {
      plain,
      plain + "thing { type = 16; ",                             // cut short
      plain.substr(0, plain.size() / 2) + "x y; " + plain,       // damage halfway
      "namespace = \"doom\";" + plain.substr(plain.find('\n')),  // Doom's line specials
  };
  const auto commented = [](std::string text) {
    // The search resumes five characters on, past the brace and the four characters just inserted.
    for (size_t at = text.find('{'); at != std::string::npos; at = text.find('{', at + 5))
      text.insert(at + 1, "/**/");
    return text;
  };
  for (const std::string& text : variants) {
    const LevelFacts quick = ReadUdmfFacts(text);
    const LevelFacts tokens = ReadUdmfFacts(commented(text));
    EXPECT_EQ(quick.normalExit, tokens.normalExit);
    EXPECT_EQ(quick.secretExit, tokens.secretExit);
    EXPECT_EQ(quick.sectorTags, tokens.sectorTags);
    EXPECT_EQ(quick.thingCounts.Types(), tokens.thingCounts.Types());
    // Forces the slow way on the unchanged text, so the inserted comments cannot be what makes the
    // results agree.
    EXPECT_EQ(quick, ReadUdmfFacts(text, TextReading::kTokenByToken));
  }
  const LevelFacts whole = ReadUdmfFacts(plain);
  EXPECT_TRUE(whole.normalExit);
  EXPECT_TRUE(whole.secretExit);
  EXPECT_EQ(whole.sectorTags, std::set<int>{666});
  // Six from the rounds where i % 7 is 0 (0, 7, 14, 21, 28, 35) and four from the extra things of
  // rounds 9, 19, 29 and 39.
  EXPECT_EQ(whole.Count(3000), 10);
  EXPECT_EQ(whole.Count(-7), 20);
  // Reading stops at the damage: the ten come from the half before it, and the full copy after it,
  // with twenty more, adds nothing.
  EXPECT_EQ(ReadUdmfFacts(variants[2]).Count(-7), 10);
}

}  // namespace
}  // namespace cairnmill::slots

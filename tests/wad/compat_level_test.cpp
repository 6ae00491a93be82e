// The compatibility rules, one small level a kind: the level each map feature asks for
// and the reason given, and what a DEHACKED patch and a UMAPINFO boss action ask for.
#include "wad/compat_level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/wad_fixture.h"
#include "wad/umapinfo/boss_action_needs.h"

namespace cairnmill {
namespace {

using compat::CompLevel;
using testing::Int16Bytes;

// Copies the whole string, zero bytes included, which the binary records below are full of. A
// literal with a zero byte inside would be cut there before it got here.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// Doom-format records of one line, one sector and one thing.
std::string Line(int flags, int special) {
  // Vertices 0 and 1, flags, special, tag 0, front side 0 and back side -1, which means none:
  // seven 16-bit fields, 14 bytes. Cases join records end to end, so a wrong length would shift
  // the fields of the records after it.
  return Int16Bytes(0) + Int16Bytes(1) + Int16Bytes(flags) + Int16Bytes(special) + Int16Bytes(0) +
         Int16Bytes(0) + Int16Bytes(-1);
}
std::string Sector(int type) {
  // Floor 0, ceiling 128, two eight-byte flat names filled with F, light 160, the type and tag 0:
  // 26 bytes.
  return Int16Bytes(0) + Int16Bytes(128) + std::string(16, 'F') + Int16Bytes(160) +
         Int16Bytes(type) + Int16Bytes(0);
}
std::string Thing(int type, int flags) {
  // Position 0, 0, angle 90, then type and flags: five 16-bit fields, 10 bytes.
  return Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(90) + Int16Bytes(type) + Int16Bytes(flags);
}

// The parameters run lines, sectors, things, while LevelLumps takes the things before the lines.
// All three are strings, so swapped arguments would still compile and only show as a wrong answer.
LevelLumps DoomLevel(const std::string& lines, const std::string& sectors,
                     const std::string& things) {
  return LevelLumps{LevelFormat::kDoom, Bytes(things), Bytes(lines), {}, Bytes(sectors), {}};
}

struct LevelCase {
  const char* what;
  LevelLumps level;
  CompLevel wanted;
  // Compared exactly; empty when nothing asks for more than vanilla.
  const char* reason;
};

TEST(CompatLevel, EachMapFeatureAsksForItsLevel) {
  // These three neutral parts together ask for nothing, as the first case shows, so a higher level
  // in a later case comes from the part it replaces or adds to.
  const std::string plain = Line(1, 0);
  const std::string room = Sector(0);
  const std::string player = Thing(1, 7);
  // Flags are written in hex but reasons give decimals: 0x3C03 is 15363 and 0x2001 is 8192 + 1.
  // Line flags 0x2A01 are 0x2000 + 0x800 + 0x200 + 1; with 0x800 set, the bits that alone ask for
  // MBF21 and Boom count for nothing. Thing flags work alike: 0x87 asks for MBF through 0x80, but
  // 0x1E7 also has 0x100 and stays vanilla. In the case of several features, 1025 and 1024 both
  // ask for MBF21, and the reason names 1025 because its line comes first.
  const LevelCase cases[] = {
      {"a plain level", DoomLevel(plain, room, player), CompLevel::kVanilla, ""},
      {"vanilla's last special", DoomLevel(Line(0, 141) + Line(0, 11), room, player),
       CompLevel::kVanilla, ""},
      {"an extended special", DoomLevel(Line(0, 242), room, player), CompLevel::kBoom,
       "Boom's line special 242"},
      {"a special vanilla left unused", DoomLevel(Line(0, 85), room, player), CompLevel::kBoom,
       "Boom's line special 85"},
      {"a generalised door", DoomLevel(Line(0, 0x3C03), room, player), CompLevel::kBoom,
       "Boom's generalised line special 15363"},
      {"a sky transfer", DoomLevel(Line(0, 271), room, player), CompLevel::kMbf,
       "MBF's sky transfer, line special 271"},
      {"an MBF21 scroller", DoomLevel(Line(0, 1024), room, player), CompLevel::kMbf21,
       "MBF21's scroller, line special 1024"},
      {"an unknown special does nothing anywhere", DoomLevel(Line(0, 9000), room, player),
       CompLevel::kVanilla, ""},
      {"pass use", DoomLevel(Line(0x200, 0), room, player), CompLevel::kBoom,
       "Boom's line flag 512, pass use"},
      {"blocking players", DoomLevel(Line(0x2001, 0), room, player), CompLevel::kMbf21,
       "MBF21's line flag 8192, blocking players"},
      {"an editor's stray line bits", DoomLevel(Line(0x2A01, 0), room, player), CompLevel::kVanilla,
       ""},
      {"vanilla's sector types", DoomLevel(plain, Sector(9) + Sector(17), player),
       CompLevel::kVanilla, ""},
      {"a type vanilla stops on", DoomLevel(plain, Sector(15), player), CompLevel::kBoom,
       "sector type 15, on which vanilla stops"},
      {"generalised damage", DoomLevel(plain, Sector(0x60), player), CompLevel::kBoom,
       "Boom's generalised sector type 96"},
      {"MBF21's instant death", DoomLevel(plain, Sector(0x1000), player), CompLevel::kMbf21,
       "MBF21's sector type 4096, alternate damage or killing grounded monsters"},
      {"a friendly monster", DoomLevel(plain, room, Thing(3001, 0x87)), CompLevel::kMbf,
       "MBF's thing flag 128, friendly"},
      {"an editor's stray thing bits", DoomLevel(plain, room, Thing(3001, 0x1E7)),
       CompLevel::kVanilla, ""},
      {"netgame flags alone", DoomLevel(plain, room, Thing(3001, 0x67)), CompLevel::kVanilla, ""},
      {"a point pusher", DoomLevel(plain, room, Thing(5001, 7)), CompLevel::kBoom,
       "Boom's thing type 5001, a point pusher"},
      {"the helper dog", DoomLevel(plain, room, Thing(888, 7)), CompLevel::kMbf,
       "MBF's thing type 888, the helper dog"},
      {"the highest asks, its first reason given",
       DoomLevel(Line(0, 242) + Line(0, 1025) + Line(0, 1024), Sector(0x60), player),
       CompLevel::kMbf21, "MBF21's scroller, line special 1025"},
      {"a record cut short is passed over", DoomLevel(plain + "\x01\x02", room, player),
       CompLevel::kVanilla, ""},
  };
  for (const LevelCase& c : cases) {
    const compat::Need need = compat::LevelNeed(c.level);
    EXPECT_EQ(need.level, c.wanted) << c.what;
    EXPECT_EQ(need.reason, c.reason) << c.what;
    // A Doom-format level gets an answer on the scale even when it holds a special that is not
    // known.
    EXPECT_FALSE(need.OutsideLevels()) << c.what;
  }
}

// Such levels are answered with a family instead of a level. The UDMF namespace is found after a
// comment line and reported in lower case, ZDoom becoming zdoom; text that names no namespace
// gives plain UDMF. The Hexen lines are 16 zero bytes, the length of one record in that format.
TEST(CompatLevel, HexenAndUdmfLevelsAreOutsideTheLevels) {
  const struct {
    LevelLumps level;
    const char* family;
  } cases[] = {
      {LevelLumps{LevelFormat::kHexen, {}, Bytes(std::string(16, '\0')), {}, {}, {}},
       "Hexen format"},
      {LevelLumps{LevelFormat::kUdmf, {}, {}, {}, {}, Bytes("// made\nnamespace = \"ZDoom\";\n")},
       "UDMF namespace zdoom"},
      {LevelLumps{LevelFormat::kUdmf, {}, {}, {}, {}, Bytes("thing { type = 1; }")}, "UDMF"},
  };
  for (const auto& c : cases) {
    const compat::Need need = compat::LevelNeed(c.level);
    EXPECT_EQ(need.family, c.family);
    EXPECT_EQ(need.Describe(), std::string(c.family) + ": no compatibility level plays it");
  }
}

// The way a value is written matters as well as the value: Bits as the number 4194310 stays
// vanilla, Bits by flag names asks for Boom, and the name FRIEND among them raises that to MBF. A
// code pointer may come with or without its A_ prefix, and the reason shows it with one. Field
// names are reported in lower case, so Args1 becomes args1, and lines may end in CR LF.
TEST(CompatLevel, DehackedPatchesAskForWhatTheyChange) {
  const struct {
    const char* patch;
    CompLevel wanted;
    const char* reason;
  } cases[] = {
      {"Patch File for DeHackEd v3.0\nThing 12 (Imp)\nHit points = 80\nBits = 4194310\n",
       CompLevel::kVanilla, ""},
      // Texts and par times alone play the same where they are passed over.
      {"[STRINGS]\nHUSTR_1 = A name\n[PARS]\npar 1 30\n", CompLevel::kVanilla, ""},
      {"[CODEPTR]\nFRAME 100 = Scream\n", CompLevel::kBoom,
       "its DEHACKED's [CODEPTR] section, BEX's"},
      {"Thing 1 (Player)\nBits = SOLID+SHOOTABLE\n", CompLevel::kBoom,
       "its DEHACKED's flag names, BEX's"},
      {"Thing 12 (Imp)\nbits = SHOOTABLE | FRIEND\n", CompLevel::kMbf,
       "its DEHACKED's MBF thing flag FRIEND"},
      {"[CODEPTR]\r\nFRAME 100 = Mushroom\r\n", CompLevel::kMbf,
       "its DEHACKED's MBF code pointer A_Mushroom"},
      {"[HELPER]\nType = 7\n", CompLevel::kMbf, "its DEHACKED's [HELPER] section, MBF's"},
      {"Frame 200\nArgs1 = 5\n", CompLevel::kMbf21, "its DEHACKED's MBF21 field \"args1\""},
      {"Thing 12 (Imp)\nMBF21 Bits = LOGRAV\n", CompLevel::kMbf21,
       "its DEHACKED's MBF21 field \"mbf21 bits\""},
      {"[CODEPTR]\nFRAME 300 = A_SpawnObject\n", CompLevel::kMbf21,
       "its DEHACKED's MBF21 code pointer A_SpawnObject"},
  };
  for (const auto& c : cases) {
    // The patch text doubles as the label of a failing case, as this table has no separate
    // description.
    const compat::Need need = compat::DehackedNeed(c.patch);
    EXPECT_EQ(need.level, c.wanted) << c.patch;
    EXPECT_EQ(need.reason, c.reason) << c.patch;
  }
}

// A boss action runs its special as a line would: the arachnotron's floor raise by the
// shortest lower texture is Boom's switch, which no vanilla game runs.
TEST(CompatLevel, BossActionsAskForTheirSpecials) {
  const auto entry = [](std::vector<umapinfo::Property> properties) {
    return umapinfo::MapEntry{"MAP01", std::move(properties)};
  };
  // Builds one bossaction with its three values in the order thing, special, tag.
  const auto action = [](const char* thing, int special, int tag) {
    return umapinfo::Property{"bossaction",
                              {umapinfo::Value::Identifier(thing), umapinfo::Value::Number(special),
                               umapinfo::Value::Number(tag)}};
  };
  const umapinfo::BossActionsNeed mancubi =
      umapinfo::NeedOfBossActions(entry({action("fatso", 23, 666)}));
  EXPECT_EQ(mancubi.need.level, CompLevel::kVanilla);
  // The need comes from the middle action: 158 asks for more than the 23 before it, and the
  // one-value clear after it does not take that back.
  const umapinfo::BossActionsNeed both = umapinfo::NeedOfBossActions(
      entry({action("fatso", 23, 666), action("arachnotron", 158, 667),
             umapinfo::Property{"bossaction", {umapinfo::Value::Identifier("clear")}}}));
  EXPECT_EQ(both.need.level, CompLevel::kBoom);
  EXPECT_EQ(both.need.reason, "Boom's line special 158 of its UMAPINFO bossaction");
  // The action that set the level is given back as its values joined by commas, so a message can
  // point at it among several.
  EXPECT_EQ(both.action, "arachnotron, 158, 667");
}

// Names must survive a round trip through the parser, and the lump's text must equal the name with
// nothing added, since the parser refuses even a trailing newline.
TEST(CompatLevel, NamesAreTheLumpsWords) {
  // The levels are listed by hand, so a new one is not tested until it is added here.
  for (const CompLevel level :
       {CompLevel::kVanilla, CompLevel::kBoom, CompLevel::kMbf, CompLevel::kMbf21}) {
    EXPECT_EQ(compat::ParseCompLevel(compat::CompLevelName(level)), level);
    EXPECT_EQ(compat::CompLevelLump(level), compat::CompLevelName(level));
  }
  // Case is ignored when parsing, although the names themselves are compared exactly above.
  EXPECT_EQ(compat::ParseCompLevel("MBF21"), CompLevel::kMbf21);
  EXPECT_EQ(compat::ParseCompLevel("auto"), std::nullopt);
  EXPECT_EQ(compat::ParseCompLevel("boom\n"), std::nullopt);
}

}  // namespace
}  // namespace cairnmill

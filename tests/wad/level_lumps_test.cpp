// The level rule, one directory at a time: which entries after a marker it takes.
#include "wad/level_lumps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace cairnmill {
namespace {

// Feeds LevelLumpRule the entries after a marker in directory order until Offer refuses one, then
// reads from the rule what kind of level it saw. A RuleCase holds those entries and the expected
// answers; its last three fields default to a whole level without GL nodes or a repeated name. The
// second test looks at the role Offer returns for each lump it takes, which the first uses only as
// a yes or no.
struct RuleCase {
  const char* what;
  std::vector<std::string> after;  // the entries after an E1M1 marker
  size_t taken;                    // how many of them belong to the level
  LevelFormat format;
  bool glNodes = false;
  bool complete = true;
  std::string repeated = "";
};

TEST(LevelLumpRule, TakesTheRunOfTheLevelsOwnLumps) {
  const std::vector<std::string> vanilla{"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES",
                                         "SEGS",   "SSECTORS", "NODES",    "SECTORS",
                                         "REJECT", "BLOCKMAP"};
  // Works on a copy, so each case starts from the same ten lumps. Counts build on that 10:
  // BEHAVIOR, SCRIPTS and SCRIPT07 make 13, while a GL marker and its five lumps make 16.
  auto then = [&](std::vector<std::string> more) {
    std::vector<std::string> all = vanilla;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  // The counts leave out the E1M1 marker. Names with a zero byte inside are built with an explicit
  // length, since a plain literal would end at that byte.
  const RuleCase cases[] = {
      {"vanilla, then the next level", then({"E1M2", "THINGS"}), 10, LevelFormat::kDoom},
      {"vanilla, then other lumps", then({"PLAYPAL", "DEHACKED"}), 10, LevelFormat::kDoom},
      {"no nodes, then other lumps",
       {"THINGS", "LINEDEFS", "DEHACKED", "PLAYPAL"},
       2,
       LevelFormat::kDoom},
      {"no BLOCKMAP, then the next level",
       {"THINGS", "SECTORS", "E1M2", "THINGS"},
       2,
       LevelFormat::kDoom},
      {"any order", {"BLOCKMAP", "THINGS", "REJECT"}, 3, LevelFormat::kDoom},
      {"Hexen format", then({"BEHAVIOR", "SCRIPTS", "SCRIPT07", "MAP02"}), 13, LevelFormat::kHexen},
      {"SCRIPTnn needs two digits", then({"BEHAVIOR", "SCRIPT7", "SCRIPTXY"}), 11,
       LevelFormat::kHexen},
      {"UDMF with BLOCKMAP inside",
       {"TEXTMAP", "ZNODES", "BLOCKMAP", "REJECT", "DIALOGUE", "BEHAVIOR", "SCRIPTS", "ENDMAP",
        "BLOCKMAP"},
       8,
       LevelFormat::kUdmf},
      {"UDMF without ENDMAP, then the next level",
       {"TEXTMAP", "ZNODES", "MAP02", "TEXTMAP"},
       2,
       LevelFormat::kUdmf,
       false,
       false},
      {"UDMF without ENDMAP to the end",
       {"TEXTMAP", "ZNODES"},
       2,
       LevelFormat::kUdmf,
       false,
       false},
      {"GL nodes",
       then({"GL_E1M1", "GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES", "GL_PVS", "E1M2"}), 16,
       LevelFormat::kDoom, true},
      {"GL nodes of another level", then({"GL_E1M2", "GL_VERT"}), 10, LevelFormat::kDoom},
      {"GL lumps without their marker", then({"GL_VERT", "GL_SEGS"}), 10, LevelFormat::kDoom},
      {"GL nodes after UDMF",
       {"TEXTMAP", "ENDMAP", "GL_E1M1", "GL_VERT"},
       4,
       LevelFormat::kUdmf,
       true},
      {"a second THINGS is not the level's",
       {"THINGS", "LINEDEFS", "THINGS", "LINEDEFS"},
       2,
       LevelFormat::kDoom,
       false,
       true,
       "THINGS"},
      {"a name is the same up to its first zero byte",
       {"THINGS", "NODES", std::string("NODES\0\x01\0", 8)},
       2,
       LevelFormat::kDoom,
       false,
       true,
       "NODES"},
      {"names compare whole",
       {"THINGS", std::string("BLOCKMAP", 7), "blockmap"},
       1,
       LevelFormat::kDoom},
      {"nothing after the marker", {}, 0, LevelFormat::kDoom},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    LevelLumpRule rule(*MapName::Parse("E1M1"));
    // The size test comes first, so nothing is offered past the end. When the loop stops early,
    // taken is both the count and the index of the refused entry.
    size_t taken = 0;
    while (taken < c.after.size() && rule.Offer(MakeLumpName(c.after[taken]))) ++taken;
    // Once ended, it stays ended.
    if (taken < c.after.size()) {
      EXPECT_FALSE(rule.Offer(MakeLumpName("THINGS")));
    }
    EXPECT_EQ(taken, c.taken);
    // Read after the extra THINGS above, so a refused offer must leave no trace: a vanilla level
    // ended by E1M2 still reports no repeated name, although its own THINGS was taken earlier.
    EXPECT_EQ(rule.Format(), c.format);
    EXPECT_EQ(rule.HasGlNodes(), c.glNodes);
    EXPECT_EQ(rule.Complete(), c.complete);
    EXPECT_EQ(rule.Repeated() ? PrintableName(*rule.Repeated()) : "", c.repeated);
  }
}

// The order of the calls is the point: GL_VERT is taken here only because GL_MAP03 came just
// before it. Without that marker it would end the level, as a case above shows.
TEST(LevelLumpRule, NamesTheRoleOfEachLump) {
  LevelLumpRule rule(*MapName::Parse("MAP03"));
  EXPECT_EQ(rule.Offer(MakeLumpName("THINGS")), LumpRole::kMapLump);
  EXPECT_EQ(rule.Offer(MakeLumpName("GL_MAP03")), LumpRole::kGlMarker);
  EXPECT_EQ(rule.Offer(MakeLumpName("GL_VERT")), LumpRole::kGlLump);
  // Map lumps do not come back after the GL nodes.
  EXPECT_EQ(rule.Offer(MakeLumpName("LINEDEFS")), std::nullopt);
}

}  // namespace
}  // namespace cairnmill

/*
 * Builds small WAD files in a temporary folder, plans slots from them and checks the warnings,
 * source notes and UMAPINFO entries that result. Each test writes its file first, then calls
 * PlanFrom with the target slot, the file, the level to take from it and an optional name.
 * Messages() flattens the slot warnings for comparison, while notes about a source file are read
 * from sourceNotes. Several tests overwrite a lump's size in the finished bytes to see which
 * damage stops the plan and which is only noted.
 */
#include "wad/slots/slot_sources.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/wad_fixture.h"
#include "wad/wad_error.h"

namespace cairnmill::slots {

using umapinfo::Property;
using umapinfo::Value;
using umapinfo::Write;
namespace {

using cairnmill::testing::Int16Bytes;
using cairnmill::testing::TempFolder;
using cairnmill::testing::TestLump;
using cairnmill::testing::WadBytes;
using cairnmill::testing::WriteFile;

// A Doom-format linedef is 14 bytes with its special at offset 6, after the two vertices and the
// flags. The tag and side fields that follow stay zero. The byte offsets patched in later tests
// count on this length.
std::string DoomLine(int special) {
  return std::string(6, '\0') + Int16Bytes(special) + std::string(6, '\0');
}

// The name must be one that MapName::Parse accepts, because the result is dereferenced without a
// check.
MapName Map(const char* name) {
  return *MapName::Parse(name);
}

// Each call starts with an empty SourceTable, so nothing read for one plan carries over to the
// next, even when both use the same file. The table is gone once the plan is returned.
SlotPlan PlanFrom(const std::vector<SlotSource>& slots, bool writeUmapinfo) {
  SourceTable sources;
  return PlanSlotsFromSources(slots, writeUmapinfo, sources);
}

// Puts the target slot's name before each warning, so that one string comparison checks both the
// text and the slot it was raised for. Source notes are not included.
std::vector<std::string> Messages(const SlotPlan& plan) {
  std::vector<std::string> messages;
  for (const SlotWarning& warning : plan.outcome.warnings)
    messages.push_back(SlotName(warning.target) + ": " + warning.message);
  return messages;
}

TEST(PackSources, ReadsEachSourcesInformationAndTheLastCopyOfALevel) {
  TempFolder dir;
  WriteFile(dir / "a.wad",
            WadBytes({{"E1M3", ""},
                      {"LINEDEFS", DoomLine(11)},  // an earlier copy: not played
                      {"BLOCKMAP", ""},
                      {"E1M3", ""},
                      {"THINGS", ""},
                      {"LINEDEFS", DoomLine(51) + DoomLine(11)},
                      {"BLOCKMAP", ""},
                      {"E1M4", ""},
                      {"TEXTMAP", "namespace=\"doom\"; linedef { special = 11; }"},
                      {"BLOCKMAP", ""},
                      {"ENDMAP", ""},
                      {"DEHACKED", "[STRINGS]\nHUSTR_E1M4 = E1M4: From Dehacked\n"},
                      {"UMAPINFO", "MAP E1M3 { levelname = \"Three\" partime = 60 }"}}));
  // Only the second E1M3 has special 51, the secret exit, so the E2M9 warning below appears only
  // if the last copy was read. E1M4 is asked for in lower case and keeps its lines in a TEXTMAP,
  // which covers the other map format.
  const SlotPlan plan = PlanFrom({{Map("E2M1"), dir / "a.wad", Map("E1M3"), std::nullopt},
                                  {Map("E2M2"), dir / "a.wad", Map("e1m4"), std::nullopt}},
                                 true);
  const std::vector<std::string> expected{
      "E2M1: its secret exit in E2M1 leads to E2M9, which the pack does not fill",
      "E2M2: the pack's last level: after it the game goes on to the game's own E2M3 "
      "(--end-after-last ends the game here)"};
  EXPECT_EQ(Messages(plan), expected);
  EXPECT_TRUE(plan.sourceNotes.empty());
  // E1M3 takes its title and par time from its UMAPINFO entry. E1M4 has no entry there, so its
  // title comes from the DEHACKED string with the "E1M4: " prefix cut off. The music follows the
  // source level, not the target slot: D_E1M3 plays in E2M1.
  EXPECT_EQ(Write(*plan.outcome.umapinfo),
            "MAP E2M1\n{\n  levelname = \"Three\"\n  music = \"D_E1M3\"\n  next = \"E2M2\"\n"
            "  skytexture = \"SKY1\"\n  partime = 60\n}\n\nMAP E2M2\n{\n  levelname = \"From "
            "Dehacked\"\n  music = \"D_E1M4\"\n  next = \"E2M3\"\n  skytexture = \"SKY1\"\n}\n");
}

TEST(PackSources, AnUnreadableUmapinfoIsReportedAndNotUsed) {
  TempFolder dir;
  // The second line is " next }", so the brace found where '=' was expected stands in column 7,
  // counting from 1.
  WriteFile(dir / "b.wad", WadBytes({{"E1M1", ""},
                                     {"LINEDEFS", DoomLine(11)},
                                     {"UMAPINFO", "MAP E1M1 { levelname = \"x\" \n next }"}}));
  const SlotPlan plan = PlanFrom({{Map("E1M2"), dir / "b.wad", Map("E1M1"), "Mine"}}, true);
  // ASSERT rather than EXPECT, because the next check indexes the first note and must not run on
  // an empty list.
  ASSERT_EQ(plan.sourceNotes.size(), 1u);
  EXPECT_EQ(plan.sourceNotes[0].message,
            "its UMAPINFO cannot be read (line 2, column 7: expected '='); its entries are not "
            "used");
  EXPECT_EQ(plan.outcome.umapinfo->entries[0].properties[0],
            (Property{"levelname", {Value::String("Mine")}}));
}

TEST(PackSources, ADamagedLumpFailsAsTheBuildWould) {
  TempFolder dir;
  std::string bytes = WadBytes({{"E1M1", ""}, {"LINEDEFS", DoomLine(11)}});
  // The 12-byte header and the 14 bytes of LINEDEFS come before the directory. Skipping E1M1's
  // 16-byte entry and the 4-byte position field of the next one lands on the size of LINEDEFS, at
  // byte 46. The new size of 1048576 runs far past the end of the file.
  bytes.replace(12 + 14 + 16 + 4, 4, cairnmill::testing::Int32Bytes(1 << 20));  // LINEDEFS: size
  WriteFile(dir / "c.wad", bytes);
  // No UMAPINFO is requested here, yet the plan still throws: the level's own lines are read
  // either way.
  EXPECT_THROW(PlanFrom({{Map("E1M1"), dir / "c.wad", Map("E1M1"), std::nullopt}}, false),
               WadError);
}

TEST(PackSources, ADamagedInformationLumpIsPassedOverWithANote) {
  TempFolder dir;
  std::string bytes = WadBytes({{"E1M1", ""}, {"LINEDEFS", DoomLine(11)}, {"DEHACKED", "x"}});
  // The data is now 15 bytes, 14 of LINEDEFS and 1 of DEHACKED, and two 16-byte directory entries
  // come before the damaged one, so its size field is at byte 63.
  bytes.replace(12 + 15 + 32 + 4, 4, cairnmill::testing::Int32Bytes(1 << 20));  // DEHACKED: size
  WriteFile(dir / "d.wad", bytes);
  const SlotPlan plan = PlanFrom({{Map("E1M1"), dir / "d.wad", Map("E1M1"), std::nullopt}}, true);
  ASSERT_EQ(plan.sourceNotes.size(), 1u);
  EXPECT_EQ(plan.sourceNotes[0].message,
            "lump DEHACKED reaches past the end of the file; its map information there is not "
            "used");
  // The slot still gets its entry; only the information from the damaged lump is lost.
  EXPECT_EQ(plan.outcome.umapinfo->entries.size(), 1u);
}

// A name picture past the end of its file is not carried: the slot's picture is said
// to show instead, and the damage noted.
TEST(PackSources, ADamagedNamePictureIsNotCarried) {
  TempFolder dir;
  std::string bytes = WadBytes({{"E1M1", ""}, {"LINEDEFS", DoomLine(11)}, {"WILV00", "x"}});
  // Same arithmetic as for a one-byte DEHACKED: the third directory entry's size field is at byte
  // 63.
  bytes.replace(12 + 15 + 32 + 4, 4, cairnmill::testing::Int32Bytes(1 << 20));  // WILV00: size
  WriteFile(dir / "p.wad", bytes);
  const SlotPlan plan = PlanFrom({{Map("E1M2"), dir / "p.wad", Map("E1M1"), std::nullopt}}, true);
  ASSERT_EQ(plan.sourceNotes.size(), 1u);
  EXPECT_EQ(plan.sourceNotes[0].message,
            "lump WILV00 reaches past the end of the file; it is not carried");
  EXPECT_TRUE(plan.pictures.empty());
  // With no picture carried, the entry must not name one either, or it would point to a lump the
  // pack does not hold.
  EXPECT_EQ(plan.outcome.umapinfo->entries.at(0).Find("levelpic"), nullptr);
  const std::vector<std::string> messages = Messages(plan);
  EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                          [](const std::string& message) {
                            return message.find("no name of its own") != std::string::npos;
                          }),
            1);
}

// A Doom-format thing is five 16-bit fields, 10 bytes: x, y, angle, type and flags. Only the type
// varies here.
std::string Things(const std::vector<int>& types) {
  std::string things;
  for (const int type : types)
    things += Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(type) + Int16Bytes(7);
  return things;
}

// A thing number only the source's DEHACKED defines is named, with or without the lump;
// one the game defines, or one no patch defines, is not; nor is a source without a patch.
TEST(PackSources, AThingOnlyTheSourcesDehackedDefinesIsNamed) {
  TempFolder dir;
  // Thing 150 and Thing 151 give numbers the game lacks, the second with an indented, lower-case
  // key that must be read as well. Thing 1 is given 3004, which the game already defines.
  const std::string patch =
      "Patch File for DeHackEd v3.0\nThing 150 (Helper)\nID # = 3010\nThing 151 (Own)\n"
      "  id # = 20500\nThing 1 (Player)\nID # = 3004\n";
  // Of the types placed, 3010 occurs twice but is listed once, 20500 is listed, and 4444 is left
  // out because the patch does not define it.
  WriteFile(dir / "deh.wad", WadBytes({{"MAP01", ""},
                                       {"THINGS", Things({1, 3004, 3010, 20500, 3010, 4444, 68})},
                                       {"LINEDEFS", DoomLine(11)},
                                       {"DEHACKED", patch}}));
  WriteFile(dir / "plain.wad",
            WadBytes({{"MAP01", ""}, {"THINGS", Things({3010})}, {"LINEDEFS", DoomLine(11)}}));
  const std::string expected =
      "MAP03: thing types 3010, 20500 are defined only by its source's DEHACKED, which is not in "
      "the pack: load that patch with the pack, or the engines leave those things out";
  for (const bool umapinfo : {false, true}) {
    const SlotPlan plan = PlanFrom({{Map("MAP03"), dir / "deh.wad", Map("MAP01"), std::nullopt},
                                    {Map("MAP04"), dir / "plain.wad", Map("MAP01"), std::nullopt}},
                                   umapinfo);
    const std::vector<std::string> messages = Messages(plan);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), expected), 1) << umapinfo;
    // MAP04 also places 3010 but comes from plain.wad, so a count of one shows that the patch in
    // deh.wad is not applied to another source.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.find("DEHACKED") != m.npos; }),
              1)
        << umapinfo;
  }
}

}  // namespace
}  // namespace cairnmill::slots

// The facts a build takes from the levels as it copies them are the facts a read of the
// source gives; a level whose bytes cannot be followed in the copy is left to that read.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/table_cases.h"
#include "support/wad_fixture.h"
#include "wad/slots/source_info.h"

namespace cairnmill::slots {
namespace {

using cairnmill::testing::ForEachCase;
using cairnmill::testing::Int16Bytes;
using cairnmill::testing::TempFolder;
using cairnmill::testing::TestLump;
using cairnmill::testing::WadBytes;
using cairnmill::testing::WriteFile;

// `count` records of `size` bytes, every `every`th (and the last) with `value` at `at`: a
// lump of many thousands ends a copy block within a record.
std::string Records(size_t count, size_t size, size_t at, const std::string& value, size_t every) {
  std::string lump(count * size, '\0');
  for (size_t i = every - 1; i < count; i += every)
    lump.replace(i * size + at, value.size(), value);
  lump.replace((count - 1) * size + at, value.size(), value);
  return lump;
}

std::string UdmfText(size_t things) {
  std::string text = "namespace = \"zdoom\";\nlinedef { special = 244; }\n";
  for (size_t i = 0; i < things; ++i) text += "thing { type = " + std::to_string(i % 7) + "; }\n";
  return text + "sector { id = 667; }\n";
}

void ExpectSameFacts(const LevelFacts& copied, const LevelFacts& read) {
  EXPECT_EQ(copied.normalExit, read.normalExit);
  EXPECT_EQ(copied.secretExit, read.secretExit);
  EXPECT_EQ(copied.sectorTags, read.sectorTags);
  EXPECT_EQ(copied.thingCounts.Types(), read.thingCounts.Types());
}

class Silent : public BuildObserver {};

SourceLevel LevelOf(const char* map, std::vector<LevelLump> lumps = {}) {
  SourceLevel level;
  level.map = *MapName::Parse(map);
  level.lumps = std::move(lumps);
  return level;
}

TEST(CopiedLevelFacts, AreWhatAReadOfTheSourceGivesForEveryFormat) {
  struct Case {
    const char* what;
    std::vector<TestLump> lumps;
  };
  const std::vector<Case> cases{
      {"Doom records cut across copy blocks",
       {{"E1M1", ""},
        {"THINGS", Records(40000, 10, 6, Int16Bytes(16), 7)},
        {"LINEDEFS", Records(30000, 14, 6, Int16Bytes(51), 29999)},
        {"SIDEDEFS", std::string(30, '\0')},
        {"SECTORS", Records(20000, 26, 24, Int16Bytes(666), 20000)}}},
      {"Hexen records",
       {{"E1M1", ""},
        {"THINGS", Records(3, 20, 10, Int16Bytes(3003), 2)},
        {"LINEDEFS", Records(5, 16, 6, "\xF3", 5)},
        {"SECTORS", ""},
        {"BEHAVIOR", "ACS"}}},
      {"a text map over several copy blocks",
       {{"E1M1", ""}, {"TEXTMAP", UdmfText(20000)}, {"ENDMAP", ""}}},
  };
  ForEachCase(cases, [](const Case& c) {
    TempFolder dir;
    const std::string path = dir / "a.wad";
    WriteFile(path, WadBytes(c.lumps));
    BuildPlan plan;
    plan.targets = {*MapName::Parse("E2M2"), *MapName::Parse("E2M3")};
    plan.requests = [&path](const MapName&) { return LevelRequest{path, *MapName::Parse("E1M1")}; };
    CopiedLevelFacts copied;
    Silent quiet;
    std::vector<WadDirectoryEntry> directory;
    ASSERT_EQ(WritePwad(dir / "out.wad", plan, quiet, directory, &copied), std::nullopt);
    ASSERT_NE(copied.Of(path), nullptr);
    ASSERT_TRUE(copied.Of(path)->contains("E1M1"));
    SourceTable sources;
    const SourceReading read = ReadSource(sources.Open(path, quiet), {"E1M1"}, false);
    const LevelFacts& facts = read.levels.at("E1M1");
    EXPECT_TRUE(facts.normalExit || facts.secretExit);
    EXPECT_FALSE(facts.thingCounts.Types().empty());
    ExpectSameFacts(copied.Of(path)->at("E1M1"), facts);
  });
}

// Lumps whose bytes overlap, bytes that come out of order, a copy that does not end: the
// level is not taken.
TEST(CopiedLevelFacts, LeaveALevelTheCopyCannotFollowToBeRead) {
  const auto entry = [](const char* name, int32_t offset, int32_t size) {
    return LevelLump{WadDirectoryEntry{offset, size, MakeLumpName(name)}, LumpRole::kMapLump};
  };
  const std::vector<uint8_t> bytes(200, 0);
  const auto all = [&bytes](int64_t from, size_t size) {
    return std::span<const uint8_t>(bytes).subspan(static_cast<size_t>(from), size);
  };
  struct Case {
    const char* what;
    std::vector<LevelLump> lumps;
    std::vector<std::pair<int64_t, size_t>> pieces;  // copied, in this order
    bool ends = true;
    bool taken = false;
  };
  const std::vector<Case> cases{
      {"lumps one after the other",
       {entry("THINGS", 12, 20), entry("LINEDEFS", 32, 28)},
       {{12, 30}, {42, 18}},
       true,
       true},
      {"things and linedefs sharing bytes",
       {entry("THINGS", 12, 40), entry("LINEDEFS", 32, 28)},
       {{12, 48}}},
      {"a lump's end before its start", {entry("THINGS", 12, 40)}, {{32, 20}, {12, 20}}},
      {"a copy that does not end", {entry("THINGS", 12, 40)}, {{12, 20}}, false},
  };
  ForEachCase(cases, [&](const Case& c) {
    const SourceLevel level = LevelOf("E1M1", c.lumps);
    CopiedLevelFacts copied;
    copied.LevelStarts(LevelRequest{"a.wad", level.map}, level);
    for (const auto& [offset, size] : c.pieces) copied.Copied(offset, all(offset, size));
    if (c.ends) copied.LevelEnds();
    // The next level starts: one not ended is given up.
    const SourceLevel next = LevelOf("E1M2");
    copied.LevelStarts(LevelRequest{"a.wad", next.map}, next);
    const KnownLevelFacts* taken = copied.Of("a.wad");
    EXPECT_EQ(taken != nullptr && taken->contains("E1M1"), c.taken);
  });
}

}  // namespace
}  // namespace cairnmill::slots

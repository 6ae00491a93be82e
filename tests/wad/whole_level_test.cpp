// Levels of every kind written whole under any map name: one small source per kind of
// level, nothing of it lost and nothing foreign swept in.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/table_cases.h"
#include "support/wad_fixture.h"
#include "wad/pwad_writer.h"

namespace cairnmill {
namespace {

using namespace testing;

// A lump that is no level's, with data that shows where it went.
std::vector<TestLump> Foreign() {
  return {{"DEHACKED", "patch"}, {"PLAYPAL", "palette"}};
}

class WholeLevelTest : public ::testing::Test {
 protected:
  // Builds target <- source level of SRC.WAD for each pair, in the order given.
  std::optional<WadFailure> Build(const std::vector<std::pair<std::string, std::string>>& slots,
                                  bool missingFails = true) {
    BuildPlan plan;
    for (const auto& [target, source] : slots) plan.targets.push_back(*MapName::Parse(target));
    plan.requests = [&slots, this](const MapName& target) -> std::optional<LevelRequest> {
      for (const auto& [name, source] : slots) {
        if (name == target.Text()) return LevelRequest{dir / "SRC.WAD", *MapName::Parse(source)};
      }
      return std::nullopt;
    };
    plan.missingLevelFails = missingFails;
    return WritePwad(dir / "OUT.WAD", plan, recorder, directory);
  }
  std::string Output() { return ReadFile(dir / "OUT.WAD"); }

  TempFolder dir;
  Recorder recorder;
  std::vector<WadDirectoryEntry> directory;
};

TEST_F(WholeLevelTest, EachKindOfLevelIsWrittenWholeUnderItsNewName) {
  const auto udmf = Level(
      "MAP01", "u",
      {"TEXTMAP", "ZNODES", "BLOCKMAP", "REJECT", "DIALOGUE", "BEHAVIOR", "SCRIPTS", "ENDMAP"});
  const auto hexen =
      Level("MAP02", "h",
            {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS", "NODES", "SECTORS",
             "REJECT", "BLOCKMAP", "BEHAVIOR", "SCRIPTS", "SCRIPT01"});
  const auto noNodes = Level("E1M1", "n", {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES"});
  const auto noBlockmap = Level("E1M2", "b", {"THINGS", "SECTORS", "REJECT"});
  const struct {
    const char* what;
    std::vector<TestLump> source;
    std::string target, level;
    std::vector<ExpectedEntry> expected;
  } cases[] = {
      {"UDMF with BLOCKMAP inside", Concat({udmf, Foreign()}), "E1M1", "MAP01",
       Copied("E1M1", udmf)},
      {"Hexen format", Concat({hexen, Foreign()}), "MAP30", "MAP02", Copied("MAP30", hexen)},
      {"no nodes, then other lumps", Concat({noNodes, Foreign()}), "MAP05", "E1M1",
       Copied("MAP05", noNodes)},
      {"no BLOCKMAP, then the next level", Concat({noBlockmap, noNodes}), "E4M1", "E1M2",
       Copied("E4M1", noBlockmap)},
      {"marker with data",
       Concat({{{"MAP07", "script = 1"}, {"THINGS", "t"}}, Foreign()}),
       "E2M2",
       "MAP07",
       {{"E2M2", "script = 1"}, {"THINGS", "t"}}},
      {"duplicate: the last copy",
       Concat({Level("MAP03", "first"), Foreign(), Level("MAP03", "last", {"THINGS"})}), "MAP03",
       "MAP03", Copied("MAP03", Level("MAP03", "last", {"THINGS"}))},
      {"E1M10 is another level", Concat({Level("E1M10", "ten"), Level("E1M1", "one")}), "E1M1",
       "E1M1", Copied("E1M1", Level("E1M1", "one"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "SRC.WAD", WadBytes(c.source));
    const std::optional<WadFailure> outcome = Build({{c.target, c.level}});
    ASSERT_EQ(outcome, std::nullopt) << outcome->reason;
    EXPECT_EQ(Output(), ExpectedPwad(c.expected));
  }
  EXPECT_EQ(recorder.duplicated, std::vector<std::string>{"MAP03x2"});
  EXPECT_TRUE(recorder.leftOut.empty());
}

// GL nodes follow their level under the new name; the GL marker keeps its data.
TEST_F(WholeLevelTest, GlNodesAreRenamedWithTheirLevel) {
  const std::vector<TestLump> source = Concat({Level("E1M1", "a"),
                                               {{"GL_E1M1", "LEVEL=E1M1\nCHECKSUM=0x1"},
                                                {"GL_VERT", "gv"},
                                                {"GL_SEGS", "gs"},
                                                {"GL_SSECT", "gss"},
                                                {"GL_NODES", "gn"},
                                                {"GL_PVS", ""}},
                                               Foreign()});
  WriteFile(dir / "SRC.WAD", WadBytes(source));
  ASSERT_EQ(Build({{"MAP12", "E1M1"}}), std::nullopt);
  auto expected = Copied("MAP12", Level("E1M1", "a"));
  expected.push_back({"GL_MAP12", "LEVEL=E1M1\nCHECKSUM=0x1"});
  for (size_t i = 7; i < 12; ++i) expected.push_back({source[i].name, source[i].data});
  EXPECT_EQ(Output(), ExpectedPwad(expected));
}

TEST_F(WholeLevelTest, LevelsAreWrittenInTargetOrderAcrossGames) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("MAP07", "m"), Level("E3M7", "e")})));
  ASSERT_EQ(Build({{"E1M1", "MAP07"}, {"E9M9", "E3M7"}, {"MAP01", "E3M7"}, {"MAP99", "MAP07"}}),
            std::nullopt);
  EXPECT_EQ(Output(),
            ExpectedPwad(
                Join({Copied("E1M1", Level("MAP07", "m")), Copied("E9M9", Level("E3M7", "e")),
                      Copied("MAP01", Level("E3M7", "e")), Copied("MAP99", Level("MAP07", "m"))})));
  EXPECT_EQ(recorder.slots, (std::vector<std::string>{"E1M1", "E9M9", "MAP01", "MAP99"}));
}

TEST_F(WholeLevelTest, MissingLevelFailsOrIsSkippedAsThePlanSays) {
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "OUT.WAD", "earlier");
  const std::optional<WadFailure> failed = Build({{"E1M1", "E1M1"}, {"E1M2", "MAP01"}});
  EXPECT_EQ(failed.value().kind, WadErrorKind::kLevelMissing);
  EXPECT_EQ(failed.value().file, dir / "SRC.WAD");
  EXPECT_EQ(Output(), "earlier");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
  ASSERT_EQ(Build({{"E1M1", "E1M1"}, {"E1M2", "MAP01"}}, false), std::nullopt);
  EXPECT_EQ(recorder.missing, std::vector<std::string>{"E1M2"});
  EXPECT_EQ(Output(), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
}

// The interactive slots hold numbers; numbers out of range find nothing, whatever the
// source holds, and are skipped like any missing level.
TEST_F(WholeLevelTest, SlotNumbersOutOfRangeFindNoLevel) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), Level("E0M0", "z")})));
  const SlotRequests requests = [this](int e, int m) -> std::optional<LevelRequest> {
    if (e == 1 && m == 1) return LevelRequest{dir / "SRC.WAD", 0, 0};
    return std::nullopt;
  };
  ASSERT_EQ(WritePwad(dir / "OUT.WAD", requests, recorder, directory), std::nullopt);
  EXPECT_EQ(recorder.missing, std::vector<std::string>{"E1M1"});
  EXPECT_EQ(Output(), HeaderBytes("PWAD", 0, 12));
}

TEST_F(WholeLevelTest, UdmfWithoutEndmapIsDamageAndSweepsNothingIn) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("MAP01", "u", {"TEXTMAP", "ZNODES"}),
                                              Level("MAP02", "v", {"TEXTMAP", "ENDMAP"})})));
  EXPECT_EQ(Build({{"MAP01", "MAP01"}}).value().kind, WadErrorKind::kDamaged);
  // The next level is still found whole.
  ASSERT_EQ(Build({{"MAP02", "MAP02"}}), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Copied("MAP02", Level("MAP02", "v", {"TEXTMAP", "ENDMAP"}))));
}

TEST_F(WholeLevelTest, ARepeatedLumpEndsTheLevelAndIsReported) {
  WriteFile(dir / "SRC.WAD",
            WadBytes(Concat({Level("E1M1", "a", {"THINGS", "LINEDEFS"}), {{"THINGS", "stray"}}})));
  ASSERT_EQ(Build({{"E1M1", "E1M1"}}), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Copied("E1M1", Level("E1M1", "a", {"THINGS", "LINEDEFS"}))));
  EXPECT_EQ(recorder.leftOut, std::vector<std::string>{"E1M1:THINGS"});
}

// Each source is opened and its directory read once per build: a source replaced
// between two slots cannot mix two versions into one pack.
TEST_F(WholeLevelTest, EachSourceIsReadOncePerBuild) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "old"), Level("E1M2", "old")})));
  WriteFile(dir / "NEW.WAD", WadBytes(Concat({Level("E1M1", "new"), Level("E1M2", "new")})));
  struct Replacer : Recorder {
    const TempFolder* folder = nullptr;
    void SlotReached(const MapName& target) override {
      Recorder::SlotReached(target);
      if (target.Text() == "E1M2") {
        std::rename((*folder / "NEW.WAD").c_str(), (*folder / "SRC.WAD").c_str());
      }
    }
  } replacer;
  replacer.folder = &dir;
  BuildPlan plan;
  plan.targets = {*MapName::Parse("E1M1"), *MapName::Parse("E1M2")};
  plan.requests = [this](const MapName& target) -> std::optional<LevelRequest> {
    return LevelRequest{dir / "SRC.WAD", target};
  };
  ASSERT_EQ(WritePwad(dir / "OUT.WAD", plan, replacer, directory), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Join({Copied("E1M1", Level("E1M1", "old")),
                                         Copied("E1M2", Level("E1M2", "old"))})));
  // Its entries were examined once in all, then each copied lump once more.
  EXPECT_EQ(std::count(replacer.examined.begin(), replacer.examined.end(), "E1M2"), 1);
}

// The lumps looked up by name outside the levels are the last of each name, in either
// case; a level's own lumps and names that only look alike are none of them.
TEST_F(WholeLevelTest, TheLumpsLookedUpOutsideTheLevelsAreTheLastOfEachName) {
  WriteFile(dir / "SRC.WAD",
            WadBytes(Concat({{{"WILV07", "episode"}, {"CWILV07", "old"}, {"DEHACKED", "patch"}},
                             Level("MAP01", "a"),
                             {{"cwilv07", "new"},
                              {"CWILV70", "seventy"},
                              {"WILV0A", "letter"},
                              {"CWILV123", "long"},
                              {"CWILV99", "last"}}})));
  ScanProgress quiet;
  const SourceLevels source(dir / "SRC.WAD", quiet);
  struct Case {
    const char* what;
    const char* name;
    std::optional<std::string> data;
  };
  const Case cases[] = {
      {"an episode's picture beside a map's of the same digits", "WILV07", "episode"},
      {"the later of two copies, whatever its case", "CWILV07", "new"},
      {"asked in lower case", "cwilv07", "new"},
      {"the same digits the other way round", "CWILV70", "seventy"},
      {"the highest number", "CWILV99", "last"},
      {"no picture there", "CWILV12", std::nullopt},
      {"a letter where a digit goes", "WILV0A", std::nullopt},
      {"a name longer than a picture's", "CWILV123", std::nullopt},
      {"map information", "DEHACKED", "patch"},
      {"a level's own lump", "THINGS", std::nullopt},
  };
  ForEachCase(cases, [&](const Case& c) {
    const WadDirectoryEntry* entry = source.LastOutsideLevels(c.name);
    if (!c.data) {
      EXPECT_EQ(entry, nullptr);
      return;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(
        ReadFile(dir / "SRC.WAD")
            .substr(static_cast<size_t>(entry->lumpOffset), static_cast<size_t>(entry->lumpSize)),
        *c.data);
  });
}

// The walk through a source's directory tells an observer of each entry only if it
// watches them; what is written is the same either way.
TEST_F(WholeLevelTest, OnlyAnObserverThatWatchesEntriesIsToldOfThoseOfTheWalk) {
  WriteFile(dir / "SRC.WAD", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
  struct Unwatching : Recorder {
    bool WatchesEntries() const override { return false; }
  };
  BuildPlan plan;
  plan.targets = {*MapName::Parse("E1M1")};
  plan.requests = [this](const MapName& target) -> std::optional<LevelRequest> {
    return LevelRequest{dir / "SRC.WAD", target};
  };
  Recorder watching;
  Unwatching unwatching;
  for (Recorder* observer : {&watching, static_cast<Recorder*>(&unwatching)}) {
    ASSERT_EQ(WritePwad(dir / "OUT.WAD", plan, *observer, directory), std::nullopt);
    EXPECT_EQ(Output(), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
  }
  // E1M2's marker is read by the walk alone; the copy of E1M1 tells its lumps to both.
  EXPECT_EQ(std::count(watching.examined.begin(), watching.examined.end(), "E1M2"), 1);
  EXPECT_EQ(std::count(unwatching.examined.begin(), unwatching.examined.end(), "E1M2"), 0);
  EXPECT_EQ(std::count(unwatching.examined.begin(), unwatching.examined.end(), "THINGS"), 1);
}

// The plans made before the writing (resources, UMAPINFO) read the source from the same
// table, so the build copies the version they read, whatever is at the name by then.
TEST_F(WholeLevelTest, TheBuildCopiesTheSourceItsPlansRead) {
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "old")));
  WriteFile(dir / "NEW.WAD", WadBytes(Level("E1M1", "new")));
  SourceTable sources;
  ScanProgress quiet;
  ASSERT_NE(sources.Open(dir / "SRC.WAD", quiet).Last(*MapName::Parse("E1M1")), nullptr);
  ASSERT_EQ(std::rename((dir / "NEW.WAD").c_str(), (dir / "SRC.WAD").c_str()), 0);
  BuildPlan plan;
  plan.targets = {*MapName::Parse("E1M1")};
  plan.requests = [this](const MapName& target) -> std::optional<LevelRequest> {
    return LevelRequest{dir / "SRC.WAD", target};
  };
  plan.sources = &sources;
  ASSERT_EQ(WritePwad(dir / "OUT.WAD", plan, recorder, directory), std::nullopt);
  EXPECT_EQ(Output(), ExpectedPwad(Copied("E1M1", Level("E1M1", "old"))));
  // The directory was read when the table was filled, not again: the build's own scan
  // would have examined the marker as well as the lumps it copies.
  EXPECT_EQ(std::count(recorder.examined.begin(), recorder.examined.end(), "E1M1"), 0);
}

TEST_F(WholeLevelTest, ExtraLumpsFollowTheLevels) {
  WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a")));
  BuildPlan plan;
  plan.targets = {*MapName::Parse("MAP01")};
  plan.requests = [this](const MapName&) -> std::optional<LevelRequest> {
    return LevelRequest{dir / "SRC.WAD", *MapName::Parse("E1M1")};
  };
  plan.extraLumps = {{MakeLumpName("UMAPINFO"), {'m', 'a', 'p'}}, {MakeLumpName("EMPTY"), {}}};
  ASSERT_EQ(WritePwad(dir / "OUT.WAD", plan, recorder, directory), std::nullopt);
  auto expected = Copied("MAP01", Level("E1M1", "a"));
  expected.push_back({"UMAPINFO", "map"});
  expected.push_back({"EMPTY", ""});
  EXPECT_EQ(Output(), ExpectedPwad(expected));
}

}  // namespace
}  // namespace cairnmill

// The pack road as a screen calls it: a recipe planned once (its warnings in the batch
// tool's words, its missing levels), failures by kind, and a write of the plan that skips
// a missing level as the interactive build does, byte for byte.
#include "wad/pack/pack.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/resource_fixture.h"
#include "support/table_cases.h"
#include "wad/pack/pack_words.h"

namespace cairnmill {
namespace {

using namespace testing;

MapName Map(std::string_view text) {
  return *MapName::Parse(text);
}

class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "a.wad", WadBytes(Concat({DoomLevel("E1M1", {{}}, {{"FLOOR0", "CEIL0"}}),
                                              DoomLevel("E1M8", {{}}, {{"FLOOR1", "CEIL1"}})})));
    WriteFile(dir / "game.wad", WadBytes(Level("E1M1", "g"), "IWAD"));
  }

  pack::PackSlot Slot(const char* target, const std::string& file, const char* source) const {
    return {Map(target), {dir / file, file}, Map(source), std::nullopt};
  }

  pack::PackRecipe Recipe(std::vector<pack::PackSlot> slots) const {
    pack::PackRecipe recipe;
    recipe.output = {dir / "out.wad", "out.wad"};
    recipe.slots = std::move(slots);
    return recipe;
  }

  TempFolder dir;
};

TEST_F(PackTest, ThePlanListsWarningsInTheBuildersWordsAndTheMissingLevels) {
  pack::PackRecipe recipe = Recipe({Slot("E1M8", "a.wad", "E1M1"), Slot("E1M2", "a.wad", "E3M3")});
  recipe.missingLevelFails = false;
  const pack::PlanOutcome planned = pack::PlanPack(recipe);
  ASSERT_TRUE(planned.plan) << planned.failure->reason;
  EXPECT_EQ(planned.plan->missingLevels, std::vector<MapName>{Map("E1M2")});
  EXPECT_EQ(planned.plan->warnings,
            std::vector<std::string>{"E1M8 (a.wad:E1M1): E1M8 ends the episode after this level"});
  EXPECT_TRUE(planned.plan->missingResources.empty());
  EXPECT_EQ(planned.plan->unplanned, std::nullopt);
}

// The interactive build's road (the 27 slots, a missing level skipped with the observer
// told) and the pack's write of the same slots give the same bytes.
TEST_F(PackTest, AWriteThatSkipsMissingLevelsWritesWhatTheInteractiveBuildWrites) {
  WriteFile(dir / "b.wad", WadBytes(Concat({Level("E2M2", "c"), Level("E2M2", "d")})));
  pack::PackRecipe recipe = Recipe({Slot("E1M1", "a.wad", "E1M8"), Slot("E1M3", "b.wad", "E2M2"),
                                    Slot("E3M9", "a.wad", "E1M5")});
  recipe.missingLevelFails = false;
  const pack::PlanOutcome planned = pack::PlanPack(recipe);
  ASSERT_TRUE(planned.plan) << planned.failure->reason;
  Recorder viaPack;
  std::vector<WadDirectoryEntry> directory;
  const pack::PackWrite written =
      pack::WritePack(*planned.plan, dir / "pack.wad", viaPack, directory);
  ASSERT_EQ(written.failure, std::nullopt);

  Recorder viaSlots;
  const SlotRequests requests = [&](int episode, int mission) -> std::optional<LevelRequest> {
    for (const pack::PackSlot& slot : recipe.slots) {
      if (slot.target == *MapName::Episodic(episode, mission))
        return LevelRequest{slot.file.path, slot.source};
    }
    return std::nullopt;
  };
  ASSERT_EQ(WritePwad(dir / "slots.wad", requests, viaSlots, directory), std::nullopt);
  EXPECT_EQ(ReadFile(dir / "pack.wad"), ReadFile(dir / "slots.wad"));
  EXPECT_EQ(viaPack.missing, std::vector<std::string>{"E3M9"});
  EXPECT_EQ(viaPack.duplicated, viaSlots.duplicated);
  // What the write came to is said after the plan's warnings, in the order it came.
  const std::vector<std::string> fromWrite{
      "warning: b.wad holds level E2M2 2 times; the last, which engines play, goes into E1M3",
      "a.wad: no level E1M5 (for slot E3M9)"};
  const std::vector<std::string>& said = written.said;
  ASSERT_GE(said.size(), fromWrite.size());
  EXPECT_EQ(std::vector<std::string>(said.end() - 2, said.end()), fromWrite);
  EXPECT_TRUE(std::all_of(said.begin(), said.end() - 2,
                          [](const std::string& line) { return line.starts_with("warning: "); }));
}

// A renamed clash is listed for a page, naming the level, its source and both names.
TEST_F(PackTest, TheRenamesOfClashesAreListed) {
  for (const char* name : {"c.wad", "d.wad"}) {
    std::vector<TestLump> lumps =
        DoomLevel(name[0] == 'c' ? "MAP01" : "MAP02", {{}}, {{"OWNFLAT", "OWNFLAT"}});
    lumps.insert(lumps.end(), {{"F_START", ""}, {"OWNFLAT", FlatLump(name[0])}, {"F_END", ""}});
    WriteFile(dir / name, WadBytes(lumps));
  }
  pack::PackRecipe recipe =
      Recipe({Slot("MAP01", "c.wad", "MAP01"), Slot("MAP02", "d.wad", "MAP02")});
  recipe.options.withResources = true;
  recipe.options.renameClashes = true;
  recipe.options.iwad = pack::NamedFile{dir / "game.wad", "game.wad"};
  const pack::PlanOutcome planned = pack::PlanPack(recipe);
  ASSERT_TRUE(planned.plan) << planned.failure->reason;
  EXPECT_EQ(planned.plan->renames,
            std::vector<std::string>{"MAP02 (d.wad:MAP02): flat OWNFLAT is OWNFLA01 in the pack"});
  EXPECT_TRUE(planned.plan->warnings.empty());
}

// A screen that builds one slot file's pack takes its options as the batch tool does.
TEST_F(PackTest, ASlotFilesOptionsAreThePacksWithItsIwadNamedFromItsFolder) {
  const SlotFileReading reading =
      ParseSlotFile("iwad = game.wad\nresources = yes\nstrict = no\nE1M1=a.wad\n", "p.txt");
  ASSERT_TRUE(reading.file) << reading.error->Text();
  const pack::FileNamer namer = [](const std::string& given, const std::string& folder) {
    return pack::NamedFile{folder + "/" + given, given};
  };
  const pack::PackOptions options = pack::OptionsOf(reading.file->options, "/packs", namer);
  EXPECT_TRUE(options.withResources);
  EXPECT_FALSE(options.renameClashes);
  EXPECT_FALSE(options.umapinfo);
  EXPECT_FALSE(options.strict);
  ASSERT_TRUE(options.iwad);
  EXPECT_EQ(options.iwad->path, "/packs/game.wad");
  EXPECT_EQ(options.iwad->shown, "game.wad");
  EXPECT_FALSE(pack::OptionsOf({}, "/packs", namer).iwad);
}

// The settings of several slot files and of the request make one recipe's: a flag set by
// any file, a value as the first file gives it (another file's other value an error
// unless the request gives its own), and the request's over every file's.
TEST_F(PackTest, TheSettingsOfTheSlotFilesAndTheRequestMerge) {
  const auto complevel = [](const char* level) {
    GivenSettings given;
    given.complevel = level;
    return given;
  };
  GivenSettings strict;
  strict.strict = true;
  const struct {
    const char* what;
    const char* first;
    const char* second;
    GivenSettings request;
    PackSettings wanted;  // unless the files' complevels clash
    bool clash;
  } cases[] = {
      {"flags of two files add up",
       "resources = yes\n",
       "umapinfo = yes\nresources = no\n",
       {},
       [] {
         PackSettings s;
         s.withResources = s.umapinfo = true;
         return s;
       }(),
       false},
      {"one value twice is one",
       "complevel = boom\n",
       "complevel = BOOM\n",
       {},
       [] {
         PackSettings s;
         s.complevel = "boom";
         return s;
       }(),
       false},
      {"two values are an error", "complevel = boom\n", "complevel = mbf\n", {}, {}, true},
      {"the request's value wins", "complevel = boom\n", "complevel = mbf\n", complevel("vanilla"),
       [] {
         PackSettings s;
         s.complevel = "vanilla";
         return s;
       }(),
       false},
      {"the request's flag stays set", "strict = no\n", "", strict,
       [] {
         PackSettings s;
         s.strict = true;
         return s;
       }(),
       false},
      {"ending the game writes the lump",
       "",
       "end = after-last\n",
       {},
       [] {
         PackSettings s;
         s.umapinfo = s.endAfterLast = true;
         return s;
       }(),
       false},
  };
  const pack::FileNamer namer = [](const std::string& given, const std::string& folder) {
    return pack::NamedFile{folder + "/" + given, given};
  };
  ForEachCase(cases, [&](const auto& c) {
    WriteFile(dir / "one.txt", std::string("E1M1=a.wad\n") + c.first);
    WriteFile(dir / "two.txt", std::string("output = out.wad\n") + c.second);
    pack::RecipeRequest request;
    request.slotFiles = {dir / "one.txt", dir / "two.txt"};
    request.settings = c.request;
    const pack::RecipeOutcome gathered = pack::GatherRecipe(request, namer);
    if (c.clash) {
      EXPECT_FALSE(gathered.recipe);
      ASSERT_TRUE(gathered.failure);
      EXPECT_EQ(gathered.failure->kind, WadErrorKind::kBadRecipe);
      EXPECT_EQ(gathered.failure->reason,
                dir / "two.txt" + ": complevel given by " + dir / "one.txt" + " already");
      return;
    }
    ASSERT_TRUE(gathered.recipe) << gathered.failure->reason;
    EXPECT_TRUE(static_cast<const PackSettings&>(gathered.recipe->options) == c.wanted);
  });
}

// Map records of many thousands, so that a copy block ends within one: `count` records of
// `size` bytes, the last with `value` at byte `at`.
std::string RecordsEndingWith(size_t count, size_t size, size_t at, const std::string& value) {
  std::string lump(count * size, '\0');
  lump.replace((count - 1) * size + at, value.size(), value);
  return lump;
}

// The slot warnings of a plan for writing come from the bytes the write copies: the same
// warnings, in the same order, as a plan that read the levels first, for each map format,
// for records cut across copy blocks, for a level two slots take, and for a write that
// fails part way (the levels it did not reach are read for them).
TEST_F(PackTest, APlanForWritingLeavesTheSlotWarningsToTheWriteAndTheyComeOutTheSame) {
  const std::string cyberdemon = Int16Bytes(16);
  const std::string secretExit = Int16Bytes(51);
  WriteFile(dir / "big.wad",
            WadBytes({{"E1M1", ""},
                      {"THINGS", RecordsEndingWith(40000, 10, 6, cyberdemon)},
                      {"LINEDEFS", RecordsEndingWith(30000, 14, 6, secretExit)},
                      {"SIDEDEFS", std::string(30, '\0')},
                      {"VERTEXES", std::string(8, '\0')},
                      {"SECTORS", RecordsEndingWith(20000, 26, 24, Int16Bytes(666))},
                      {"E1M8", ""},
                      {"THINGS", DoomThingsLump({1, 3003})},
                      {"LINEDEFS", std::string(14, '\0')},
                      {"SECTORS", RecordsEndingWith(2, 26, 24, Int16Bytes(666))}}));
  WriteFile(dir / "hexen.wad", WadBytes({{"MAP01", ""},
                                         {"THINGS", RecordsEndingWith(3, 20, 10, cyberdemon)},
                                         {"LINEDEFS", RecordsEndingWith(5, 16, 6, "\xF4")},
                                         {"SIDEDEFS", ""},
                                         {"VERTEXES", ""},
                                         {"SECTORS", ""},
                                         {"BEHAVIOR", "ACS"}}));
  WriteFile(dir / "udmf.wad", WadBytes({{"MAP07", ""},
                                        {"TEXTMAP",
                                         "namespace = \"doom\";\nthing { type = 7; }\n"
                                         "linedef { special = 51; }\n"},
                                        {"ENDMAP", ""}}));
  struct Case {
    const char* what;
    std::vector<pack::PackSlot> slots;
    std::vector<std::string> saidOfFacts;                // warnings only the levels' facts give
    std::optional<WadErrorKind> written = std::nullopt;  // nothing: the write succeeds
  };
  const std::vector<Case> cases{
      {"Doom records cut across copy blocks, a level two slots take",
       {Slot("E2M8", "big.wad", "E1M1"), Slot("E3M2", "big.wad", "E1M8"),
        Slot("E1M4", "big.wad", "E1M1")},
       {"E2M8 (big.wad:E1M1): the E2M8 rule (when every Cyberdemon is dead",
        "E1M4 (big.wad:E1M1): its secret exit in E1M4 leads to E1M9",
        "E3M2 (big.wad:E1M8): its ending needs the E1M8 rule"}},
      {"Hexen and UDMF levels",
       {Slot("MAP07", "hexen.wad", "MAP01"), Slot("MAP15", "udmf.wad", "MAP07")},
       {"MAP07 (hexen.wad:MAP01): its secret exit", "MAP15 (udmf.wad:MAP07): its secret exit"}},
      {"a write that stops at a missing level",
       {Slot("E1M4", "big.wad", "E1M8"), Slot("E1M5", "big.wad", "E4M4"),
        Slot("E2M8", "big.wad", "E1M1")},
       {"E1M4 (big.wad:E1M8): its ending needs the E1M8 rule",
        "E2M8 (big.wad:E1M1): the E2M8 rule (when every Cyberdemon is dead"},
       WadErrorKind::kLevelMissing},
  };
  ForEachCase(cases, [&](const Case& c) {
    const pack::PackRecipe recipe = Recipe(c.slots);
    const pack::PlanOutcome read = pack::PlanPack(recipe);
    const pack::PlanOutcome left = pack::PlanPack(recipe, nullptr, pack::PlanUse::kWriteOnly);
    ASSERT_TRUE(read.plan && left.plan);
    EXPECT_FALSE(read.plan->slotWarningsLeftToWrite);
    ASSERT_TRUE(left.plan->slotWarningsLeftToWrite);
    const std::vector<std::string>& warnings = read.plan->warnings;
    for (const std::string& said : c.saidOfFacts) {
      EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [&](const std::string& w) {
        return w.starts_with(said);
      })) << said;
    }
    std::vector<std::string> said;
    for (const std::string& warning : warnings) said.push_back("warning: " + warning);
    EXPECT_EQ(pack::SaidWithoutWrite(*left.plan), said);
    EXPECT_EQ(pack::SaidWithoutWrite(*read.plan), said);

    Recorder quiet;
    std::vector<WadDirectoryEntry> directory;
    const pack::PackWrite first = pack::WritePack(*read.plan, dir / "read.wad", quiet, directory);
    const pack::PackWrite then = pack::WritePack(*left.plan, dir / "left.wad", quiet, directory);
    const auto kind = [](const pack::PackWrite& written) {
      return written.failure ? std::optional(written.failure->kind) : std::nullopt;
    };
    EXPECT_EQ(kind(first), c.written);
    EXPECT_EQ(kind(then), c.written);
    // Whether the plan or the write worked them out, the warnings come in one order.
    EXPECT_EQ(first.said, said);
    EXPECT_EQ(then.said, said);
    if (!c.written) {
      EXPECT_EQ(ReadFile(dir / "left.wad"), ReadFile(dir / "read.wad"));
    }
  });
}

// What a Save screen does: plan, then write; the first failure is told by its kind.
TEST_F(PackTest, FailuresComeBackByKind) {
  WriteFile(dir / "junk.wad", "JUNK and more bytes than a header");
  const struct {
    const char* what;
    std::function<void(pack::PackRecipe&)> change;
    WadErrorKind kind;
    std::string file;  // as shown; empty: the reason is the whole message
  } cases[] = {
      {"a source that is no WAD",
       [&](pack::PackRecipe& r) { r.slots.push_back(Slot("E1M2", "junk.wad", "E1M1")); },
       WadErrorKind::kNotAWad, "junk.wad"},
      {"an IWAD that is a PWAD",
       [&](pack::PackRecipe& r) {
         r.options.withResources = true;
         r.options.iwad = pack::NamedFile{dir / "a.wad", "a.wad"};
       },
       WadErrorKind::kNotAnIwad, ""},
      {"strict without an IWAD", [](pack::PackRecipe& r) { r.options.strict = true; },
       WadErrorKind::kBadRecipe, ""},
      {"UMAPINFO for two games",
       [&](pack::PackRecipe& r) {
         r.options.umapinfo = true;
         r.slots.push_back(Slot("MAP01", "a.wad", "E1M1"));
       },
       WadErrorKind::kBadRecipe, ""},
      {"a source that is not there",
       [&](pack::PackRecipe& r) {
         r.options.withResources = true;
         r.options.iwad = pack::NamedFile{dir / "game.wad", "game.wad"};
         r.slots.push_back(Slot("E1M2", "gone.wad", "E1M1"));
       },
       WadErrorKind::kCantRead, "gone.wad"},
      {"a flat brought in that is no picture",
       [&](pack::PackRecipe& r) {
         WriteFile(dir / "notes.txt", "not a picture");
         ImportLine flat;
         flat.kind = ImportKind::kFlat;
         flat.name = "MYFLAT";
         flat.value = dir / "notes.txt";
         flat.where = "--flat";
         r.imports.push_back(flat);
       },
       WadErrorKind::kBadImport, ""},
  };
  ForEachCase(cases, [&](const auto& c) {
    pack::PackRecipe recipe = Recipe({Slot("E1M1", "a.wad", "E1M1")});
    c.change(recipe);
    const pack::PlanOutcome planned = pack::PlanPack(recipe);
    Recorder quiet;
    std::vector<WadDirectoryEntry> directory;
    const std::optional<WadFailure> failure =
        planned.plan ? pack::WritePack(*planned.plan, recipe.output.path, quiet, directory).failure
                     : planned.failure;
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, c.kind) << failure->reason;
    EXPECT_EQ(failure->file.empty() ? "" : recipe.Shown(failure->file), c.file);
    EXPECT_FALSE(failure->reason.empty());
    EXPECT_FALSE(std::filesystem::exists(recipe.output.path));
  });
}

// The interactive tool says what the batch tool says, naming the slot-file key where the
// batch tool names a flag, and a message that names both keeps the key once.
TEST(PackWordsTest, TheSlotFileKeysStandForTheFlags) {
  const struct {
    const char* what;
    const char* flags;
    const char* keys;
  } cases[] = {
      {"a hint", "only a UMAPINFO (--umapinfo) can keep it",
       "only a UMAPINFO (umapinfo = yes) can keep it"},
      {"the ending", "(--end-after-last ends the game here)",
       "(end = after-last ends the game here)"},
      {"an option and its value", "needs the game's TEXTURE1 and PNAMES (--iwad IWAD)",
       "needs the game's TEXTURE1 and PNAMES (iwad = FILE)"},
      {"two in one message", "--rename-clashes goes with --with-resources",
       "rename-clashes = yes goes with resources = yes"},
      {"both spellings given",
       "renaming clashes goes with carrying resources (--with-resources, or resources = yes in a "
       "slot file)",
       "renaming clashes goes with carrying resources (resources = yes)"},
      {"a longer word is another", "--umapinfos", "--umapinfos"},
      {"nothing to change", "E1M9 (a.wad:E1M1): no way back", "E1M9 (a.wad:E1M1): no way back"},
  };
  ForEachCase(cases, [](const auto& c) { EXPECT_EQ(pack::InSlotFileWords(c.flags), c.keys); });
}

// A failure's words by its kind, with the hint for a level name read as part of a file's.
TEST(PackWordsTest, AFailureIsWordedByItsKind) {
  const struct {
    const char* what;
    WadFailure failure;
    const char* shown;
    std::string words;
  } cases[] = {
      {"no file named", {WadErrorKind::kBadRecipe, "", "no slot given"}, "", "no slot given"},
      {"damaged",
       {WadErrorKind::kDamaged, "/x/a.wad", "directory past the end"},
       "a.wad",
       "a.wad: damaged WAD: directory past the end"},
      {"a level that is none",
       {WadErrorKind::kCantRead, "/x/a.wad:E1M0", "No such file"},
       "a.wad:E1M0",
       "a.wad:E1M0: cannot read: No such file (E1M0 is no level name: ExMy takes x and y 1 to 9, "
       "MAPxx 01 to 99; so \":E1M0\" was read as part of the file name)"},
      {"a name that does not print",
       {WadErrorKind::kNotAWad, "/x/a", "not an IWAD or PWAD"},
       "a\tb.wad",
       "'a'$'\\t''b.wad': not an IWAD or PWAD"},
  };
  ForEachCase(cases,
              [](const auto& c) { EXPECT_EQ(pack::FailureWords(c.failure, c.shown), c.words); });
}

}  // namespace
}  // namespace cairnmill

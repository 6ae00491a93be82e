// The slot file of `cairnmill --slots`: read into the cells and the output name, and
// written back with every line whose slot did not change kept as it was.
#include "prompts/slot_table_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/table_cases.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kPack =
    "# my pack\n"
    "output = pack.wad\n"
    "E1M1=maps/a.wad:E2M3:\"Kept Name\"\n"
    "E3M9=/abs/b.wad\n"
    "MAP01=maps/a.wad:MAP07\n"  // no cell shows these three
    "E4M1=maps/a.wad:E1M1\n"
    "E1M2=maps/a.wad:MAP07\n";

class SlotTableFileTest : public ::testing::Test {
 protected:
  SlotTableFileTest() {
    dir.Folder("pack/maps");
    WriteFile(dir / "pack/pack.txt", kPack);
  }

  SlotFileBinding Load(const std::string& name, const std::string& from) {
    SlotTableLoading loading = LoadSlotTable(name, from, slots, output);
    EXPECT_TRUE(loading.binding) << loading.error.value_or("");
    return loading.binding ? std::move(*loading.binding) : SlotFileBinding{};
  }

  TempFolder dir;
  LevelSlotTable slots;
  std::string output;
};

TEST_F(SlotTableFileTest, EverySlotAndTheOutputFromTheFile) {
  const SlotFileBinding binding = Load("pack.txt", dir / "pack");
  const LevelSlot& first = slots.At(1, 1);
  EXPECT_EQ(first.fileName, "a.wad");
  EXPECT_EQ(first.directory, dir / "pack/maps");
  EXPECT_EQ(first.sourceEpisode, 2);
  EXPECT_EQ(first.sourceMission, 3);
  EXPECT_EQ(slots.At(3, 9).fileName, "b.wad");
  EXPECT_EQ(slots.At(3, 9).directory, "/abs");
  // A slot filled from a level the prompts cannot name, and slots no Doom table shows.
  EXPECT_EQ(slots.At(1, 2).fileName, "a.wad");
  EXPECT_EQ(slots.At(1, 2).Source(), *MapName::Parse("MAP07"));
  EXPECT_EQ(slots.At(4, 1).Source(), *MapName::Parse("E1M1"));
  EXPECT_TRUE(slots.At(*MapName::Parse("MAP01")).Used());
  EXPECT_EQ(slots.UsedTargets().size(), 5u);
  EXPECT_EQ(MostSlotsGame(binding.file), Game::kDoom);
  // The output as written, whatever folder the tool starts in: it names a file beside the
  // slot file.
  EXPECT_EQ(output, "pack.wad");
  LevelSlotTable other;
  std::string otherOutput;
  const SlotTableLoading fromAbove = LoadSlotTable("pack/pack.txt", dir.Path(), other, otherOutput);
  ASSERT_TRUE(fromAbove.binding);
  EXPECT_EQ(otherOutput, "pack.wad");
  EXPECT_EQ(SlotFileOutputPath(*fromAbove.binding, otherOutput), dir / "pack/pack.wad");
}

TEST_F(SlotTableFileTest, TheTableOfTheGameMostSlotsBelongTo) {
  const struct {
    const char* what;
    const char* text;
    Game game;
  } cases[] = {
      {"more Doom II slots", "MAP01=a.wad\nMAP02=a.wad\nE1M1=a.wad\n", Game::kDoom2},
      {"a tie: today's table", "MAP01=a.wad\nE1M1=a.wad\n", Game::kDoom},
      {"the slots decide, not the levels", "E1M1=a.wad:MAP01\nE1M2=a.wad:MAP02\n", Game::kDoom},
      {"no slot", "output = x.wad\n", Game::kDoom},
  };
  ForEachCase(cases, [&](const auto& c) {
    const SlotFileReading reading = ParseSlotFile(c.text, "p.txt");
    ASSERT_TRUE(reading.file);
    EXPECT_EQ(MostSlotsGame(*reading.file), c.game);
  });
}

// A slot file that names its IWAD shows that game's table, whatever its slots are.
TEST_F(SlotTableFileTest, TheIwadItNamesChoosesTheTable) {
  WriteFile(dir / "pack/game2.wad", WadBytes({{"MAP01", ""}, {"THINGS", "a"}}, "IWAD"));
  WriteFile(dir / "pack/game1.wad", WadBytes({{"E1M1", ""}, {"THINGS", "a"}}, "IWAD"));
  const struct {
    const char* what;
    std::string text;
    Game game;
  } cases[] = {
      {"a Doom II IWAD", "iwad = game2.wad\nE1M1=a.wad\nE1M2=a.wad\n", Game::kDoom2},
      {"a Doom IWAD", "iwad = game1.wad\nMAP01=a.wad\n", Game::kDoom},
      {"an IWAD that cannot be read: the slots", "iwad = none.wad\nMAP01=a.wad\n", Game::kDoom2},
  };
  ForEachCase(cases, [&](const auto& c) {
    WriteFile(dir / "pack/game.txt", c.text);
    LevelSlotTable table;
    std::string name;
    const SlotTableLoading loading = LoadSlotTable("pack/game.txt", dir.Path(), table, name);
    ASSERT_TRUE(loading.binding) << *loading.error;
    EXPECT_EQ(GameOf(*loading.binding), c.game);
  });
}

// The pack a Save builds: every slot, named as the file writes it, a level name kept while
// its slot is as the file gives it, the output beside the slot file, the file's options.
TEST_F(SlotTableFileTest, ThePackOfTheTableUnderTheSlotFile) {
  WriteFile(dir / "pack/opts.txt",
            "output = out.wad\n"
            "iwad = ../game.wad\n"
            "resources = yes\n"
            "umapinfo = yes\n"
            "rename-clashes = yes\n"
            "strict = yes\n"
            "end = after-last\n"
            "MAP01=maps/a.wad:MAP07:\"Named\"\n"
            "MAP02=maps/a.wad\n");
  const SlotFileBinding binding = Load("opts.txt", dir / "pack");
  slots.At(*MapName::Parse("MAP02")).sourceMission = 9;  // changed: written anew
  const pack::PackRecipe recipe = PackRecipeOf(binding, slots, output, dir.Path());
  EXPECT_EQ(recipe.output.path, dir / "pack/out.wad");
  EXPECT_EQ(recipe.output.shown, "out.wad");
  ASSERT_EQ(recipe.slots.size(), 2u);
  EXPECT_EQ(recipe.slots[0].file.path, dir / "pack/maps/a.wad");
  EXPECT_EQ(recipe.slots[0].file.shown, "maps/a.wad");
  EXPECT_EQ(recipe.slots[0].source, *MapName::Parse("MAP07"));
  EXPECT_EQ(recipe.slots[0].levelName, "Named");
  EXPECT_EQ(recipe.slots[1].source, *MapName::Parse("MAP09"));
  EXPECT_FALSE(recipe.slots[1].levelName);
  const pack::PackOptions& options = recipe.options;
  EXPECT_TRUE(options.withResources && options.umapinfo && options.renameClashes &&
              options.strict && options.endAfterLast);
  ASSERT_TRUE(options.iwad);
  EXPECT_EQ(options.iwad->path, dir / "game.wad");
  EXPECT_EQ(options.iwad->shown, "../game.wad");
  EXPECT_FALSE(recipe.missingLevelFails);  // the interactive build skips such a slot
}

TEST_F(SlotTableFileTest, WrittenBackKeepsWhatDidNotChange) {
  const SlotFileBinding binding = Load("pack.txt", dir / "pack");
  // Unchanged, as the build leaves the cells (their names completed) and the output name.
  output = "pack.wad";
  SaveSlotTable(binding, slots, output, dir / "pack");
  EXPECT_EQ(ReadFile(dir / "pack/pack.txt"), kPack);

  // A cell changed, one added from another folder, the output renamed.
  slots.At(1, 1).sourceMission = 4;
  slots.At(2, 5) = LevelSlot{"c.wad", 1, 1, dir / "pack/maps", {}};
  slots.At(2, 6) = LevelSlot{"far.wad", 1, 1, dir.Path(), {}};
  output = "new";
  SaveSlotTable(binding, slots, output, dir / "pack");
  EXPECT_EQ(ReadFile(dir / "pack/pack.txt"),
            "# my pack\n"
            "output = new.WAD\n"
            "E1M1=maps/a.wad:E2M4\n"
            "E3M9=/abs/b.wad\n"
            "MAP01=maps/a.wad:MAP07\n"
            "E4M1=maps/a.wad:E1M1\n"
            "E1M2=maps/a.wad:MAP07\n"
            "E2M5=maps/c.wad:E1M1\n"
            "E2M6=" +
                dir.Path() + "/far.wad:E1M1\n");
  // Replaced through a temporary file that is gone once renamed.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "pack"), {}), 2);
}

// A file with CRLF line ends and a byte-order mark, saved with nothing changed: not
// written at all, so its bytes, its inode and its time stay, and make sees nothing new.
TEST_F(SlotTableFileTest, AFileNothingChangedInIsLeftAsItIs) {
  const std::string text = "\xEF\xBB\xBF# crlf\r\n\r\noutput = pack.wad\r\nE1M1=maps/a.wad\r\n";
  WriteFile(dir / "pack/crlf.txt", text);
  struct stat before {};
  ASSERT_EQ(stat((dir / "pack/crlf.txt").c_str(), &before), 0);
  const SlotFileBinding binding = Load("crlf.txt", dir / "pack");
  slots.At(1, 1).fileName = "a.wad";  // as the build leaves the cell: its name completed
  SaveSlotTable(binding, slots, output, dir / "pack");
  struct stat after {};
  ASSERT_EQ(stat((dir / "pack/crlf.txt").c_str(), &after), 0);
  EXPECT_EQ(ReadFile(dir / "pack/crlf.txt"), text);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);

  // A slot added: the file is written, the new line with the file's CRLF.
  slots.At(1, 2) = LevelSlot{"a.wad", 1, 3, dir / "pack/maps", {}};
  SaveSlotTable(binding, slots, output, dir / "pack");
  EXPECT_EQ(ReadFile(dir / "pack/crlf.txt"), text + "E1M2=maps/a.wad:E1M3\r\n");
}

TEST_F(SlotTableFileTest, ErrorsNameTheFileAndLine) {
  WriteFile(dir / "bad.txt", "E1M1=a.wad\n\nE1M1=b.wad\n");
  const struct {
    const char* what;
    std::string name;
    std::string error;
  } cases[] = {
      {"a slot twice", "bad.txt", "bad.txt:3: slot E1M1 given more than once (first on line 1)"},
      {"a missing file", "none.txt", "none.txt: cannot read: No such file or directory"},
  };
  ForEachCase(cases, [&](const auto& c) {
    LevelSlotTable table;
    std::string name;
    const SlotTableLoading loading = LoadSlotTable(c.name, dir.Path(), table, name);
    EXPECT_FALSE(loading.binding);
    EXPECT_EQ(loading.error, c.error);
  });
}

}  // namespace
}  // namespace cairnmill

// The road of a typical run, headless: a level added through the dialog and the prompts,
// the output named, the PWAD saved, and the panel showing the completed names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/main_screen.h"
#include "support/headless.h"
#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/tool_version.h"
#include "support/wad_fixture.h"
#include "support/wad_reader.h"

namespace cairnmill {
namespace {

TEST(WholeRoadTest, AddNameSaveAndThePanelShowsTheCompletedNames) {
  testing::TempFolder folder;
  // A PWAD with level E2M3: its marker, THINGS ("abc") and BLOCKMAP ("defg").
  testing::WriteFile(folder / "LEVELS.WAD",
                     testing::WadBytes({{"E2M3", ""}, {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));

  HeadlessPlatform p;
  AppState state;
  state.currentDirectory = folder.Path();
  p.keyboard.PressAlt('P').Press(ascii::kEnter).Press(ascii::kTab).Press(ascii::kEnter);
  p.keyboard.Type("19").Type("23");                  // into E1M9, from E2M3
  p.keyboard.Type("F").Type("p").Type("  out  \r");  // Set pWad...
  p.keyboard.Type("F").Type("s");                    // Save pWad...
  // A secret level from the second episode: the page says what its slot changes.
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(7, 7, 67).substr(0, 50),
              "warning: E1M9 (LEVELS.WAD:E2M3): no way back: its ");
    EXPECT_EQ(p.TextAt(19, 28, 25), "Press any key to continue");
  });
  p.keyboard.Press(ascii::kEnter);
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(6, 20, 19), "Current WAD:out.WAD");
    EXPECT_EQ(p.TextAt(17, 15, 12), "LEVELS.WAD  ");
    EXPECT_EQ(p.TextAt(25, 21, int(testing::kToolTitle.size())), testing::kToolTitle);
  });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
  EXPECT_TRUE(p.keyboard.Finished());
  EXPECT_EQ(p.bell.beeps, 0);

  EXPECT_EQ(
      testing::ReadFile(folder / "out.WAD"),
      testing::ExpectedPwad(
          {testing::Marker(testing::NameField("E1M9")), {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));
}

// The state as `cairnmill --slots NAME` starts it in `folder`.
void StartWithSlotFile(AppState& state, const std::string& folder, const std::string& name) {
  state.currentDirectory = folder;
  SlotTableLoading loading = LoadSlotTable(name, folder, state.levelSlots, state.outputWadName);
  ASSERT_TRUE(loading.binding) << *loading.error;
  state.slotFile = std::move(loading.binding);
}

// After a failed Save's page: a key gives the main screen with the slot file's table, the
// session goes on to the end of the script, no pack is written and the slot file is as it was.
void ExpectTheSessionGoesOnAndNothingIsWritten(HeadlessPlatform& p, AppState& state,
                                               const testing::TempFolder& folder,
                                               const std::string& pack) {
  p.keyboard.Press(ascii::kEscape);
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(9, 15, 10), "LEVELS.WAD");
    EXPECT_EQ(p.TextAt(25, 21, int(testing::kToolTitle.size())), testing::kToolTitle);
  });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
  EXPECT_TRUE(p.keyboard.Finished());
  EXPECT_FALSE(std::filesystem::exists(folder / "out.wad"));
  EXPECT_EQ(testing::ReadFile(folder / "pack.txt"), pack);
}

// Started with a slot file: its cells and output on the panel, a level added and saved
// with the slot no cell shows, and the file written back with the new slot and every other
// line as it was.
TEST(WholeRoadTest, ASlotFileIsReadAtStartAndWrittenBackAfterTheSave) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "LEVELS.WAD",
                     testing::WadBytes({{"E2M3", ""}, {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));
  const std::string pack =
      "# kept\n"
      "output = out.wad\n"
      "E1M1=LEVELS.WAD:E2M3\n"
      "MAP01=LEVELS.WAD:E2M3\n";
  testing::WriteFile(folder / "pack.txt", pack);

  HeadlessPlatform p;
  AppState state;
  StartWithSlotFile(state, folder.Path(), "pack.txt");
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(6, 20, 20), "Current WAD:out.wad ");
    EXPECT_EQ(p.TextAt(9, 15, 10), "LEVELS.WAD");
    EXPECT_EQ(p.TextAt(19, 7, 32), "+ 1 slot of pack.txt not shown  ");
  });
  p.keyboard.PressAlt('P').Press(ascii::kEnter).Press(ascii::kTab).Press(ascii::kEnter);
  p.keyboard.Type("19").Type("23");  // into E1M9, from E2M3
  p.keyboard.Type("F").Type("s");    // Save pWad...
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
  EXPECT_TRUE(p.keyboard.Finished());
  EXPECT_EQ(p.bell.beeps, 0);

  const auto level = [](const char* name) {
    return std::vector<testing::ExpectedEntry>{
        testing::Marker(testing::NameField(name)), {"THINGS", "abc"}, {"BLOCKMAP", "defg"}};
  };
  EXPECT_EQ(testing::ReadFile(folder / "out.wad"),
            testing::ExpectedPwad(testing::Join({level("E1M1"), level("E1M9"), level("MAP01")})));
  EXPECT_EQ(testing::ReadFile(folder / "pack.txt"), pack + "E1M9=LEVELS.WAD:E2M3\n");
}

// A slot file that brings a picture, a flat, a patch, a track and a sky in beside its
// level (the sky's texture joins the IWAD's table, its pictures the IWAD's colours): the
// Save converts them as cairnmill-build does and writes the same bytes.
TEST(WholeRoadTest, ASlotFileWithImportsIsSavedAsTheBatchToolBuildsIt) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "LEVELS.WAD",
                     testing::WadBytes({{"MAP01", ""}, {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));
  const std::string fixtures = std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/";
  std::filesystem::create_directories(folder / "art");
  for (const char* name : {"title.png", "flat.png", "rgb.bmp", "indexed.gif"})
    std::filesystem::copy_file(fixtures + name, folder / ("art/" + std::string(name)));
  testing::WriteFile(folder / "theme.mid", std::string("MThd\0\0\0\6\0\0\0\1\0\x60", 14));
  const std::string pack =
      "output = out.wad\n"
      "umapinfo = yes\n"
      "iwad = " +
      testing::kGamesFolder +
      "freedoom2.wad\n"
      "MAP01=LEVELS.WAD\n"
      "lump TITLEPIC = art/title.png\n"
      "flat MYFLAT1 = art/flat.png\n"
      "patch MYWALL1 = art/rgb.bmp\n"
      "lump D_RUNNIN = theme.mid\n"
      "sky MAP01 = art/indexed.gif\n";
  testing::WriteFile(folder / "pack.txt", pack);

  HeadlessPlatform p;
  AppState state;
  StartWithSlotFile(state, folder.Path(), "pack.txt");
  p.keyboard.Type("F").Type("s");  // Save pWad...
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);

  const testing::ProgramResult built = testing::RunProgram(
      {testing::BuildTool(), "--slots", "pack.txt", "-o", "batch.wad"}, {folder.Path()});
  ASSERT_EQ(built.status, 0) << built.err;
  const std::string saved = testing::ReadFile(folder / "out.wad");
  EXPECT_EQ(saved, testing::ReadFile(folder / "batch.wad"));
  std::vector<std::string> names;
  for (const testing::ParsedEntry& entry : testing::ParseWad(saved).entries)
    names.push_back(entry.Name());
  for (const char* name : {"TITLEPIC", "MYFLAT1", "MYWALL1", "D_RUNNIN", "SKYMAP01", "UMAPINFO"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(testing::ReadFile(folder / "pack.txt"), pack);
}

// A slot file that can no longer be written (its folder is gone) is said on the screen;
// the PWAD itself was written.
TEST(WholeRoadTest, ASlotFileThatCannotBeWrittenBackIsShown) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "LEVELS.WAD", testing::WadBytes({{"E2M3", ""}, {"THINGS", "abc"}}));
  folder.Folder("pack");
  testing::WriteFile(folder / "pack/pack.txt", "output = ../out.wad\nE1M1=../LEVELS.WAD:E2M3\n");

  HeadlessPlatform p;
  AppState state;
  StartWithSlotFile(state, folder.Path(), "pack/pack.txt");
  std::filesystem::rename(folder / "pack", folder / "moved");
  p.keyboard.Type("F").Type("s");
  p.keyboard.Then([&] { EXPECT_EQ(p.TextAt(14, 12, 29), "Error: Can't write slot file!"); });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
  EXPECT_TRUE(p.keyboard.Finished());
  EXPECT_EQ(p.bell.beeps, 1);
  EXPECT_EQ(
      testing::ReadFile(folder / "out.wad"),
      testing::ExpectedPwad({testing::Marker(testing::NameField("E1M1")), {"THINGS", "abc"}}));
  EXPECT_EQ(testing::ReadFile(folder / "moved/pack.txt"),
            "output = ../out.wad\nE1M1=../LEVELS.WAD:E2M3\n");
}

// A slot file's pack that cannot be built: why, in the batch builder's words, on the page
// with a beep; nothing is written and the slot file stays as it was.
TEST(WholeRoadTest, APackThatCannotBeBuiltSaysWhyOnThePage) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "LEVELS.WAD",
                     testing::WadBytes({{"E2M3", ""}, {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));
  const std::string pack =
      "output = out.wad\niwad = gone.wad\nresources = yes\nE1M1=LEVELS.WAD:E2M3\n";
  testing::WriteFile(folder / "pack.txt", pack);

  HeadlessPlatform p;
  AppState state;
  StartWithSlotFile(state, folder.Path(), "pack.txt");
  p.keyboard.Type("F").Type("s");
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(7, 7, 22), "gone.wad: cannot read:");
    EXPECT_EQ(p.TextAt(19, 28, 25), "Press any key to continue");
    EXPECT_EQ(p.bell.beeps, 1);
  });
  ExpectTheSessionGoesOnAndNothingIsWritten(p, state, folder, pack);
}

// A slot file that brings in a damaged or wrong file (a PNG whose deflate block is of the
// reserved type crashed the whole session once): the Save beeps and says why on the page,
// nothing is written, and the session goes on at the main screen.
TEST(WholeRoadTest, AHostileImportFailsTheSaveAndKeepsTheSession) {
  const std::string hostile =
      std::string(CAIRNMILL_SOURCE_DIR) + "/tests/wad/media/fixtures/hostile/";
  struct Case {
    const char* what;
    const char* file;
    std::string says;
  };
  const Case cases[] = {
      {"a deflate block of the reserved type", "reserved_block.png", "invalid block type"},
      {"a 70-byte BMP of 23170 x 23170", "huge.bmp", "23170 x 23170"},
      {"an empty file", "empty.lmp", "an empty file"},
  };
  testing::ForEachCase(cases, [&](const Case& c) {
    testing::TempFolder folder;
    testing::WriteFile(folder / "LEVELS.WAD",
                       testing::WadBytes({{"E2M3", ""}, {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));
    std::filesystem::copy_file(hostile + c.file, folder / "art");
    const std::string pack = "output = out.wad\nE1M1=LEVELS.WAD:E2M3\nlump TITLEPIC = art\n";
    testing::WriteFile(folder / "pack.txt", pack);

    HeadlessPlatform p;
    AppState state;
    StartWithSlotFile(state, folder.Path(), "pack.txt");
    p.keyboard.Type("F").Type("s");
    p.keyboard.Then([&] {
      EXPECT_EQ(p.TextAt(7, 7, 12), "pack.txt:3: ");
      std::string page;
      for (int row = 7; row < 19; ++row) page += p.TextAt(row, 7, 67) + " ";
      for (size_t blanks; (blanks = page.find("  ")) != std::string::npos;) page.erase(blanks, 1);
      EXPECT_NE(page.find(c.says), std::string::npos) << page;
      EXPECT_EQ(p.bell.beeps, 1);
    });
    ExpectTheSessionGoesOnAndNothingIsWritten(p, state, folder, pack);
  });
}

// The Doom II table: a map added through the two-digit prompts, and a level not in its file
// skipped with a beep and said on a page after the build; a key there gives the main screen.
TEST(WholeRoadTest, Doom2MapsThroughTheMapPromptsAndTheWordsOfASkippedLevel) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "LEVELS.WAD",
                     testing::WadBytes({{"MAP07", ""}, {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));

  HeadlessPlatform p;
  AppState state;
  state.currentDirectory = folder.Path();
  state.game = Game::kDoom2;
  state.outputWadName = "out";
  const auto addLevel = [&](const char* target, const char* source) {
    p.keyboard.PressAlt('P').Press(ascii::kEnter).Press(ascii::kTab).Press(ascii::kEnter);
    p.keyboard.Type(target).Type(source);
  };
  addLevel("12", "07");  // MAP12 from MAP07
  addLevel("31", "08");  // MAP31 from MAP08, which the file does not hold
  p.keyboard.Then([&] { EXPECT_EQ(p.TextAt(15, 58, 16), "31 LEVELS.WAD   "); });
  p.keyboard.Type("F").Type("s");
  p.keyboard.Then([&] {
    // The slot rules first, naming the slot file's key for the batch tool's flag, then
    // what the write came to.
    EXPECT_EQ(p.TextAt(7, 7, 67),
              "warning: MAP12 (LEVELS.WAD:MAP07): its sky SKY1 (of MAP07) is not  ");
    EXPECT_EQ(p.TextAt(8, 7, 60), "  MAP12's SKY2; only a UMAPINFO (umapinfo = yes) can keep it");
    EXPECT_EQ(p.TextAt(9, 7, 43), "LEVELS.WAD: no level MAP08 (for slot MAP31)");
    EXPECT_EQ(p.TextAt(19, 28, 25), "Press any key to continue");
    EXPECT_EQ(p.bell.beeps, 1);
  });
  p.keyboard.Press(ascii::kEnter);
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(12, 24, 16), "12 LEVELS.WAD   ");
    EXPECT_EQ(p.TextAt(7, 7, 42), std::string(42, ' '));
    EXPECT_EQ(p.TextAt(25, 21, int(testing::kToolTitle.size())), testing::kToolTitle);
  });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
  EXPECT_TRUE(p.keyboard.Finished());
  EXPECT_EQ(
      testing::ReadFile(folder / "out.WAD"),
      testing::ExpectedPwad(
          {testing::Marker(testing::NameField("MAP12")), {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));
}

}  // namespace
}  // namespace cairnmill

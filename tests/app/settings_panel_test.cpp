// The settings panel beyond the 27 slots of a plain start: the Doom II table, names cut to
// their cells, and the count of a slot file's slots the table cannot show.
#include "app/settings_panel.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/main_screen.h"
#include "screen/palette.h"
#include "support/headless.h"
#include "support/table_cases.h"

namespace cairnmill {
namespace {

constexpr uint8_t kPanel = palette::kSettings.Attribute();
constexpr char kCut = '\xAF';  // »

// The parse result is dereferenced unchecked, so a test may pass only names MapName::Parse
// accepts. MAP33 has to be one of them, though no table here has a cell for it.
MapName Map(const char* name) {
  return *MapName::Parse(name);
}

// The resting screen of `state`, checked by `check`.
void AtRest(AppState& state, const std::function<void(const HeadlessPlatform&)>& check) {
  HeadlessPlatform p;
  // The check is the script's only step, so it runs when the main loop turns to the keyboard with
  // the screen already drawn. The script then has nothing left, and ScriptEnded is what brings
  // RunTool back.
  p.keyboard.Then([&] { check(p); });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
  // Without this, a check that was never reached would let its test pass with nothing compared.
  EXPECT_TRUE(p.keyboard.Finished());
}

// Every cell of the window's frame and shadow as the settings window draws them.
void ExpectFrameAndShadow(const HeadlessPlatform& p) {
  for (int r = 6; r <= 19; ++r) {
    EXPECT_EQ(p.console.CharAt(r, 5), 0xBA) << r;
    EXPECT_EQ(p.console.CharAt(r, 75), 0xBA) << r;
    EXPECT_EQ(p.console.AttrAt(r, 76), palette::kShadow.Attribute()) << r;
    EXPECT_EQ(p.console.AttrAt(r, 77), palette::kShadow.Attribute()) << r;
  }
  // The bottom edge is a corner, 69 bars and a corner: 71 cells, columns 5 to 75, in line with the
  // sides above.
  EXPECT_EQ(p.TextAt(20, 5, 71), "\xC8" + std::string(69, '\xCD') + "\xBC");
}

TEST(SettingsPanelTest, TheDoom2TableShowsMap01ToMap32InFourColumnsOfEight) {
  AppState state;
  state.game = Game::kDoom2;
  state.levelSlots.At(Map("MAP01")).fileName = "freedoom2.wad";
  state.levelSlots.At(Map("MAP09")).fileName = "FREEDM.WAD";
  // Twenty characters for a cell of 13, so row 16 must show the first 12 and the mark.
  state.levelSlots.At(Map("MAP32")).fileName = "a-very-long-name.wad";
  state.levelSlots.At(Map("MAP08")).fileName = "E1.WAD";  // a Doom level fills it as well
  // The source level must not show in the cell: row 16 still reads just E1.WAD.
  state.levelSlots.At(Map("MAP08")).sourceEpisode = 1;
  AtRest(state, [](const HeadlessPlatform& p) {
    EXPECT_EQ(p.TextAt(7, 6, 69), std::string(69, ' '));
    EXPECT_EQ(p.TextAt(8, 6, 69),
              " MAP01-08         MAP09-16         MAP17-24         MAP25-32" + std::string(9, ' '));
    EXPECT_EQ(
        p.TextAt(9, 6, 69),
        " 01 freedoom2.wad 09 FREEDM.WAD    17    <none>     25    <none>" + std::string(5, ' '));
    EXPECT_EQ(p.TextAt(16, 6, 69),
              " 08 E1.WAD        16    <none>     24    <none>     32 a-very-long-" +
                  std::string(1, kCut) + " ");
    for (int map = 1; map <= 32; ++map) {
      // The numbers run down each column before moving right, 17 screen columns apart (two digits,
      // a blank, a 13-character name, a blank). MAP20 gives row 9 + 19 % 8 = 12 and column 7 + 17
      // * 2 = 41.
      const int row = 9 + (map - 1) % 8;
      const int column = 7 + 17 * ((map - 1) / 8);
      const std::string number = {char('0' + map / 10), char('0' + map % 10)};
      EXPECT_EQ(p.TextAt(row, column, 2), number);
    }
    EXPECT_EQ(p.TextAt(17, 6, 69), std::string(69, ' '));
    for (int r = 6; r <= 19; ++r) {
      for (int c = 6; c <= 74; ++c) EXPECT_EQ(p.console.AttrAt(r, c), kPanel) << r << "," << c;
    }
    // No output name was set in this state, so the title falls back to <untitled>.
    EXPECT_EQ(p.TextAt(6, 20, 22), "Current WAD:<untitled>");
    ExpectFrameAndShadow(p);
  });
}

TEST(SettingsPanelTest, LongNamesAreCutToTheirCellsWithAMark) {
  AppState state;
  const std::string longName = "averyveryverylongname.wad";  // 25 characters
  // All three land on row 17 in adjoining cells, where a name running over its 20 columns would
  // spoil its neighbour.
  for (int e = 1; e <= 3; ++e) state.levelSlots.At(e, 9).fileName = longName;
  state.levelSlots.At(1, 8).fileName = std::string(20, 'x');  // exactly fits
  state.outputWadName = "/home/user/projects/doom/my-first-megawad/build/output.wad";
  AtRest(state, [&](const HeadlessPlatform& p) {
    const std::string cut = longName.substr(0, 19) + kCut;
    EXPECT_EQ(p.TextAt(17, 15, 60), cut + cut + cut);
    // The 21st character belongs to the next cell, so its blank shows that a name of exactly 20
    // neither spills over nor gets a mark.
    EXPECT_EQ(p.TextAt(16, 15, 21), std::string(20, 'x') + " ");
    EXPECT_EQ(p.TextAt(18, 6, 69), std::string(69, ' '));  // nothing on the next row
    // The name starts at column 32, after "Current WAD:", and has 43 cells up to column 74, the
    // last inside the frame: 42 characters and the mark.
    EXPECT_EQ(p.TextAt(6, 32, 43), state.outputWadName.substr(0, 42) + kCut);
    ExpectFrameAndShadow(p);
  });
}

TEST(SettingsPanelTest, TheSlotsOfASlotFileTheTableCannotShowAreCounted) {
  const struct {
    const char* what;
    Game game;
    std::vector<const char*> slots;
    std::string line;
  } cases[] = {
      {"Doom II and Doom 1 slots past the Doom table",
       Game::kDoom,
       {"E1M1", "E4M1", "MAP01"},
       "+ 2 slots of pack.txt not shown"},
      {"a Doom slot and MAP33 past the Doom II table",
       Game::kDoom2,
       {"MAP01", "E1M1", "MAP33"},
       "+ 2 slots of pack.txt not shown"},
      {"one", Game::kDoom2, {"MAP01", "E3M9"}, "+ 1 slot of pack.txt not shown"},
      {"every slot shown: no line", Game::kDoom, {"E1M1", "E3M9"}, ""},
  };
  testing::ForEachCase(cases, [](const auto& c) {
    AppState state;
    state.game = c.game;
    // The binding must exist before its path can be set through it. Only the last part of that
    // path, pack.txt, is expected in the line.
    state.slotFile = SlotFileBinding{};
    state.slotFile->path = "/somewhere/pack.txt";
    for (const char* slot : c.slots) state.levelSlots.At(Map(slot)).fileName = "a.wad";
    AtRest(state, [&](const HeadlessPlatform& p) {
      // One blank, the line and its padding fill the 69 columns; an empty line leaves the row
      // blank. The subtraction is unsigned, so a case's line may have at most 68 characters.
      EXPECT_EQ(p.TextAt(19, 6, 69), " " + c.line + std::string(68 - c.line.size(), ' '));
      for (int col = 6; col <= 74; ++col) EXPECT_EQ(p.console.AttrAt(19, col), kPanel);
      ExpectFrameAndShadow(p);
    });
  });
}

TEST(SettingsPanelTest, FitToCellKeepsWhatFitsAndMarksWhatIsCut) {
  EXPECT_EQ(FitToCell("abc", 3), "abc");
  // The mark takes one of the cell's places, so a width of 3 keeps two characters of a longer
  // text.
  EXPECT_EQ(FitToCell("abcd", 3), std::string("ab") + kCut);
  EXPECT_EQ(FitToCell("", 3), "");
}

}  // namespace
}  // namespace cairnmill

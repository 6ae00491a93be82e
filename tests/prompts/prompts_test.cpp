/*
 * Runs the level, map and output name prompts against a headless console and compares the screen
 * cell by cell. Each test queues its keys, and often checks between them, before it calls the
 * prompt. A queued check runs when the prompt gets that far in the script, so it sees the screen
 * in the middle of an entry. Once the prompt returns, the test looks at the answer and, in many
 * cases, at what is left on the screen.
 */
#include "prompts/prompts.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "screen/palette.h"
#include "support/headless.h"
#include "support/table_cases.h"

namespace cairnmill {
namespace {

constexpr uint8_t kWindow = palette::kSettings.Attribute();
constexpr uint8_t kField = palette::kPromptField.Attribute();
constexpr uint8_t kShadow = palette::kShadow.Attribute();

// The prompt window of a title: frame, title, labels and their empty fields, shadow.
void ExpectPromptWindow(const HeadlessPlatform& p, const std::string& title, int titleColumn,
                        bool levelPrompt) {
  std::string top = "\xC9" + std::string(39, '\xCD') + "\xBB";
  // Screen columns count from 1 and the frame starts in column 5, so a title in column 16 goes to
  // index 11. It replaces as many bars as it has characters, which keeps the row 41 cells wide.
  top.replace(titleColumn - 5, title.size(), title);
  EXPECT_EQ(p.TextAt(5, 5, 41), top);
  EXPECT_EQ(p.TextAt(11, 5, 41), "\xC8" + std::string(39, '\xCD') + "\xBC");
  for (int r = 5; r <= 11; ++r) {
    for (int c = 5; c <= 45; ++c) {
      // A level prompt has two fields of three cells, with the digit in the middle one, column 23.
      // The name prompt has a single field of twelve cells.
      const bool field =
          levelPrompt ? ((r == 7 || r == 9) && c >= 22 && c <= 24) : (r == 7 && c >= 13 && c <= 24);
      EXPECT_EQ(p.console.AttrAt(r, c), field ? kField : kWindow) << r << "," << c;
    }
  }
  if (levelPrompt) {
    // The text starts in column 6, just inside the frame. The label with its blanks takes 19
    // cells, up to column 24, so its last three blanks are the empty field.
    EXPECT_EQ(p.TextAt(7, 6, 39), " Episode (1-3):    " + std::string(20, ' '));
    EXPECT_EQ(p.TextAt(9, 6, 39), " Mission (1-9):    " + std::string(20, ' '));
  } else {
    EXPECT_EQ(p.TextAt(7, 6, 39), " Name: " + std::string(32, ' '));
    EXPECT_EQ(p.TextAt(9, 6, 39), std::string(39, ' '));
  }
  // The shadow lies one row down and two columns to the right of the window, so it begins in row 6
  // and its bottom strip in column 7.
  for (int r = 6; r <= 11; ++r) {
    EXPECT_EQ(p.console.AttrAt(r, 46), kShadow);
    EXPECT_EQ(p.console.AttrAt(r, 47), kShadow);
  }
  for (int c = 7; c <= 47; ++c) EXPECT_EQ(p.console.AttrAt(12, c), kShadow) << c;
}

TEST(AskLevelTest, DrawsTheWindowAndWaitsInTheEpisodeField) {
  struct {
    LevelAnswer (*ask)(Platform&);
    const char* title;
    int titleColumn;
  } const prompts[] = {{AskTargetSlot, "Compiled Wad ExMy", 16},
                       {AskSourceLevel, "Loading Wad ExMy", 17}};
  for (const auto& prompt : prompts) {
    SCOPED_TRACE(prompt.title);
    HeadlessPlatform p;
    p.keyboard.Then([&] {
      ExpectPromptWindow(p, prompt.title, prompt.titleColumn, true);
      EXPECT_EQ(p.console.CursorRow(), 7);
      EXPECT_EQ(p.console.CursorColumn(), 23);
      EXPECT_TRUE(p.console.CursorVisible());
    });
    // One valid digit completes the episode step without Enter, and the cursor moves down to the
    // mission field.
    p.keyboard.Type("1").Then([&] {
      EXPECT_EQ(p.TextAt(7, 22, 3), " 1 ");
      EXPECT_EQ(p.console.CursorRow(), 9);
      EXPECT_EQ(p.console.CursorColumn(), 23);
      EXPECT_TRUE(p.console.CursorVisible());
    });
    p.keyboard.Type("9");
    EXPECT_EQ(prompt.ask(p.platform), (LevelAnswer{1, 9}));
    EXPECT_EQ(p.TextAt(9, 22, 3), " 9 ");
    EXPECT_EQ(p.console.AttrAt(9, 23), kField);
    EXPECT_FALSE(p.console.CursorVisible());
  }
}

// The keys are a function and not a string, so that a case can press extended keys and check the
// screen between them.
struct LevelKeysCase {
  const char* what;
  std::function<void(HeadlessPlatform&)> keys;
  int episode, mission;
};

// Each script ends with a digit the mission step accepts, as that is what ends the prompt. In the
// Alt cases the scan code is read as a character: Alt+N is 49, which is '1', and Alt+M is 50,
// which is '2'.
const LevelKeysCase kLevelKeys[] = {
    {"digits out of range, letters and Backspace do nothing in the episode step",
     [](HeadlessPlatform& p) {
       // The digits 1 to 3 are left out because any of them would end this step. Backspace has no
       // earlier step to return to, so the cursor stays in row 7.
       p.keyboard.Type("0456789aZ").Press(ascii::kBackspace).Then([&] {
         EXPECT_EQ(p.TextAt(7, 22, 3), "   ");
         EXPECT_EQ(p.console.CursorRow(), 7);
       });
       p.keyboard.Type("3").Then([&] { EXPECT_EQ(p.TextAt(7, 22, 3), " 3 "); });
       p.keyboard.Type("7");
     },
     3, 7},
    {"zero, letters, Esc and Enter do nothing in the mission step",
     [](HeadlessPlatform& p) {
       p.keyboard.Type("2").Type("0x").Press(ascii::kEscape).Press(ascii::kEnter).Press(0);
       p.keyboard.Then([&] { EXPECT_EQ(p.TextAt(9, 22, 3), "   "); }).Type("4");
     },
     2, 4},
    {"Backspace in the mission step goes back to the episode step",
     [](HeadlessPlatform& p) {
       p.keyboard.Type("1").Press(ascii::kBackspace).Then([&] {
         EXPECT_EQ(p.console.CursorRow(), 7);
         EXPECT_EQ(p.console.CursorColumn(), 23);
         EXPECT_EQ(p.TextAt(7, 22, 3), " 1 ");  // the old digit stays until a new one
         EXPECT_EQ(p.TextAt(9, 22, 3), "   ");
       });
       p.keyboard.Type("2").Type("5");
     },
     2, 5},
    {"Alt+N and Alt+M read as 1 and 2 in both steps",
     [](HeadlessPlatform& p) { p.keyboard.PressAlt('N').PressAlt('M'); }, 1, 2},
    {"an extended key's scan code is judged as a character of its own",
     [](HeadlessPlatform& p) {
       // F1 (59) and Alt+F (33) fall outside the digits; Alt+M gives 2 in the episode step
       // and the scan code 52 then gives mission 4.
       p.keyboard.PressExtended(scan::kF1).PressAlt('F').PressAlt('M').PressExtended(52);
     },
     2, 4},
};

TEST(AskLevelTest, KeysOfBothSteps) {
  testing::ForEachCase(kLevelKeys, [&](const LevelKeysCase& c) {
    HeadlessPlatform p;
    c.keys(p);
    const LevelAnswer answer = AskTargetSlot(p.platform);
    EXPECT_EQ(answer.episode, c.episode);
    EXPECT_EQ(answer.mission, c.mission);
    EXPECT_EQ(p.TextAt(7, 22, 3), " " + std::to_string(c.episode) + " ");
    EXPECT_EQ(p.TextAt(9, 22, 3), " " + std::to_string(c.mission) + " ");
    // An empty script shows that the ignored keys were really read and that the prompt did not end
    // before the last digit.
    EXPECT_TRUE(p.keyboard.Finished());
  });
}

TEST(AskLevelTest, TheSecondPromptDrawsOverTheFirstWithEmptyFields) {
  HeadlessPlatform p;
  // The first prompt returns on the "1", so this check runs when the second one waits for its
  // first key. The console is the same and held 3 and 1 in the fields, which must be blank again.
  p.keyboard.Type("31").Then([&] { ExpectPromptWindow(p, "Loading Wad ExMy", 17, true); });
  p.keyboard.Type("24");
  EXPECT_EQ(AskTargetSlot(p.platform), (LevelAnswer{3, 1}));
  EXPECT_EQ(AskSourceLevel(p.platform), (LevelAnswer{2, 4}));
}

struct MapKeysCase {
  const char* what;
  LevelAnswer (*ask)(Platform&);
  std::string typed;
  int map;
};

// The tens digit is judged alone and the units digit together with it. In "4907" the 4 and the 9
// are refused as tens, then 0 and 7 give 7; in "332" the second 3 would make 33, so the 2
// completes 32. The "5" stands in a literal of its own because the hex escape before it would
// otherwise take it in as another digit.
const MapKeysCase kMapKeys[] = {
    {"two digits give the map", AskTargetMap, "07", 7},
    {"the last map of the table", AskTargetMap, "32", 32},
    {"a tens digit past the table's is ignored", AskTargetMap, "4907", 7},
    {"00 is no map: the second 0 is ignored", AskTargetMap, "007", 7},
    {"33 is past the table: the second 3 is ignored", AskTargetMap, "332", 32},
    {"Backspace steps back to the tens; Backspace there is ignored", AskTargetMap, "\b1\b21", 21},
    {"a letter, Enter and Esc are ignored", AskTargetMap,
     "a\r1\x1b"
     "5",
     15},
    {"a source level may be any map up to 99", AskSourceMap, "99", 99},
    {"a source level of 33", AskSourceMap, "33", 33},
};

TEST(AskMapTest, KeysOfBothDigits) {
  testing::ForEachCase(kMapKeys, [&](const MapKeysCase& c) {
    HeadlessPlatform p;
    p.keyboard.Type(c.typed);
    // A map answer has episode 0 and carries the map number as its mission. The cast is there
    // because braces do not allow narrowing from int.
    EXPECT_EQ(c.ask(p.platform), (LevelAnswer{0, static_cast<int16_t>(c.map)}));
    // Both digits are shown even below 10: map 7 gives '0' and '7', so the field reads " 07 ". The
    // final 0 ends the string.
    const char digits[] = {static_cast<char>('0' + c.map / 10), static_cast<char>('0' + c.map % 10),
                           0};
    EXPECT_EQ(p.TextAt(7, 20, 4), std::string(" ") + digits + " ");
    EXPECT_FALSE(p.console.CursorVisible());
    EXPECT_TRUE(p.keyboard.Finished());
  });
}

TEST(AskMapTest, DrawsTheWindowAndWaitsInTheTensThenTheUnits) {
  struct {
    LevelAnswer (*ask)(Platform&);
    const char* title;
    const char* label;
  } const prompts[] = {{AskTargetMap, "Compiled Wad MAPxx", "Map (01-32): "},
                       {AskSourceMap, "Loading Wad MAPxx", "Map (01-99): "}};
  for (const auto& prompt : prompts) {
    SCOPED_TRACE(prompt.title);
    HeadlessPlatform p;
    p.keyboard.Then([&] {
      std::string top = "\xC9" + std::string(39, '\xCD') + "\xBB";
      const std::string title = std::string(prompt.title);
      top.replace(16 - 5, title.size(), title);  // both titles start in column 16
      EXPECT_EQ(p.TextAt(5, 5, 41), top);
      EXPECT_EQ(p.TextAt(7, 6, 39), std::string(" ") + prompt.label + std::string(25, ' '));
      // The field has four cells: a blank, the tens in column 21, the units in column 22 and a
      // blank. Row 9 keeps the window's colours throughout, as there is no second field.
      for (int c = 6; c <= 44; ++c) {
        const bool field = c >= 20 && c <= 23;
        EXPECT_EQ(p.console.AttrAt(7, c), field ? kField : kWindow) << c;
        EXPECT_EQ(p.console.AttrAt(9, c), kWindow) << c;
      }
      EXPECT_EQ(p.console.CursorColumn(), 21);
      EXPECT_TRUE(p.console.CursorVisible());
    });
    p.keyboard.Type("1").Then([&] {
      EXPECT_EQ(p.TextAt(7, 20, 4), " 1  ");
      EXPECT_EQ(p.console.CursorColumn(), 22);
    });
    p.keyboard.Type("2");
    EXPECT_EQ(prompt.ask(p.platform), (LevelAnswer{0, 12}));
  }
}

// The prompt changes the stored name in place, so a case gives the name before the call and the
// one expected after it.
struct NameCase {
  const char* what;
  std::string typed;
  std::string before, after;
};

const NameCase kNames[] = {
    {"a name is stored as typed", "mylevels", "", "mylevels"},
    {"blanks around the entry are dropped", "   out.wad  ", "old.wad", "out.wad"},
    {"blanks inside stay", " my levels ", "", "my levels"},
    {"Enter alone keeps the old name", "", "old.wad", "old.wad"},
    {"blanks only keep the old name", "    ", "old.wad", "old.wad"},
    {"an empty entry keeps an empty name", "", "", ""},
    {"an over-long entry is cut at 32 characters", std::string(50, 'n'), "", std::string(32, 'n')},
};

TEST(AskOutputNameTest, EntriesAgainstTheStoredName) {
  testing::ForEachCase(kNames, [&](const NameCase& c) {
    HeadlessPlatform p;
    std::string outputWadName = c.before;
    // Unlike the digit prompts, this one ends only on Enter, so the key follows every entry, even
    // an empty one.
    p.keyboard.Type(c.typed).Press(ascii::kEnter);
    AskOutputName(p.platform, outputWadName);
    EXPECT_EQ(outputWadName, c.after);
  });
}

TEST(AskOutputNameTest, DrawsTheWindowEchoesTheEntryInTheFieldColoursAndHidesTheCursor) {
  HeadlessPlatform p;
  std::string outputWadName;
  p.keyboard.Then([&] {
    ExpectPromptWindow(p, "Compiled Wad Name", 16, false);
    EXPECT_EQ(p.console.CursorRow(), 7);
    EXPECT_EQ(p.console.CursorColumn(), 13);
    EXPECT_TRUE(p.console.CursorVisible());
  });
  // Longer than the field: the text runs on to the right in the field's colours.
  p.keyboard.Type("averylongname.wad").Press(ascii::kEnter);
  AskOutputName(p.platform, outputWadName);
  EXPECT_EQ(p.TextAt(7, 13, 17), "averylongname.wad");
  // The 17 characters fill columns 13 to 29, five past the field's last column, 24.
  for (int c = 13; c <= 29; ++c) EXPECT_EQ(p.console.AttrAt(7, c), kField) << c;
  EXPECT_FALSE(p.console.CursorVisible());
  EXPECT_EQ(outputWadName, "averylongname.wad");
}

}  // namespace
}  // namespace cairnmill

// The menus as the main screen runs them: every key of each menu, the commands they run,
// the clock while they wait and the closing step.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/main_screen.h"
#include "app/screen_snapshot.h"
#include "screen/palette.h"
#include "support/headless.h"

namespace cairnmill {
namespace {

// Set both for the expected screen and for the run: the comparisons take in the clock's cells, so
// two different times would fail them.
constexpr const char* kTime = "10:20:30";
constexpr uint8_t kBar = palette::kMenuBar.Attribute(), kHot = palette::kHotLetter.Attribute();
constexpr uint8_t kSelected = palette::kSelectedItem.Attribute();
constexpr uint8_t kSelectedHot = palette::kSelectedHot.Attribute();
constexpr uint8_t kShadow = palette::kShadow.Attribute();

// The two menus as the screen shows them, written out here rather than taken from the code.
struct ItemPicture {
  // Columns here are screen columns, not offsets into the text. With the File bar starting at
  // column 3, the p of " Set pWad..." is at column 8.
  int row;
  std::string bar;
  int hotColumn;
  char hotLetter;
  std::string description;
};

// The box lines start at row 2 and carry a blank on either side of the frame. The bar is the part
// between the frame's sides that changes colour when its item is chosen.
struct MenuPicture {
  int titleColumn;
  std::string title;
  int boxColumn;
  std::vector<std::string> box;
  int barColumn;
  std::vector<ItemPicture> items;
  // The row just below the box, and the first and last columns of the shadow on it. The last two
  // of these columns also carry the shadow down the box's right side.
  int shadowRow, shadowLeft, shadowRight;
};

// The box is 20 columns wide, columns 1 to 20, and takes rows 2 to 6. That puts the shadow in
// columns 21 and 22 and on row 7 from column 3. In the strings, the blank after \xB3 also ends the
// escape, which would otherwise take in a following hex digit such as A.
const MenuPicture kFilePicture{
    2,
    " File ",
    1,
    {" \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF ",
     " \xB3 Set pWad...    \xB3 ", " \xB3 Save pWad...   \xB3 ", " \xB3 Exit     ALT+X \xB3 ",
     " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9 "},
    3,
    {{3, " Set pWad...    ", 8, 'p', " Set new pWad to be compiled."},
     {4, " Save pWad...   ", 4, 'S', " Compiles pWad."},
     {5, " Exit     ALT+X ", 5, 'x', " Exits Cairnmill."}},
    7,
    3,
    22};

// Two items make this box one row shorter: rows 2 to 5, columns 7 to 29, with the shadow in
// columns 30 and 31 and on row 6.
const MenuPicture kPwadPicture{
    8,
    " Pwad ",
    7,
    {" \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF ",
     " \xB3 Add a pWad...     \xB3 ", " \xB3 Future...         \xB3 ",
     " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9 "},
    9,
    {{3, " Add a pWad...     ", 10, 'A', " Adds a pWad to compile."},
     {4, " Future...         ", 10, 'F', " What to expect in the future."}},
    6,
    9,
    31};

const MenuPicture& Picture(int menu) {
  return menu == 1 ? kFilePicture : kPwadPicture;
}

// The screen with a menu open over the resting screen `base`, item `selected` chosen.
ScreenSnapshot OpenMenuScreen(const ScreenSnapshot& base, int menu, int selected) {
  const MenuPicture& m = Picture(menu);
  ScreenSnapshot s = base;
  s.Put(1, m.titleColumn, m.title.substr(0, 2), kSelectedHot);
  s.Put(1, m.titleColumn + 2, m.title.substr(2), kSelected);
  for (size_t i = 0; i < m.box.size(); ++i) s.Put(2 + int(i), m.boxColumn, m.box[i], kBar);
  // Paint changes attributes and keeps characters, so whatever the base shows under the shadow
  // stays readable. For the File menu this colours columns 3 to 22 of row 7, and the loop below
  // adds columns 21 and 22 of rows 3 to 7.
  s.Paint(m.shadowRow, m.shadowLeft, m.shadowRight - m.shadowLeft + 1, kShadow);
  for (int r = 3; r <= m.shadowRow; ++r) s.Paint(r, m.shadowRight - 1, 2, kShadow);
  for (size_t i = 0; i < m.items.size(); ++i) {
    const ItemPicture& item = m.items[i];
    const bool chosen = int(i) + 1 == selected;
    // The bar goes down before the hot letter, which it would otherwise cover with the plain
    // selected colour.
    if (chosen) s.Put(item.row, m.barColumn, item.bar, kSelected);
    s.Put(item.row, item.hotColumn, std::string(1, item.hotLetter), chosen ? kSelectedHot : kHot);
  }
  std::string description = m.items[selected - 1].description;
  // Padding to 45 makes the description fill columns 12 to 56, so it wipes the program title that
  // the resting screen has at column 21.
  description.resize(45, ' ');
  s.Put(25, 1, " F1 ", kHot);
  s.Put(25, 5, " Help \xB3" + description, kBar);
  return s;
}

// Where a case's last key leads; ScriptTheOutcome turns the value into checks and into the keys
// that lead back to the resting screen.
enum class Outcome { kOpen, kClosed, kHelp, kNamePrompt, kBuild, kExit, kFuture, kDialog };

// The trailing fields default to 0, so a row gives just those its outcome reads. A help case has
// to write two zeros to reach `topic`.
struct KeyCase {
  int menu;  // opened with Alt+F or Alt+P
  const char* what;
  std::vector<Key> keys;
  Outcome outcome;
  int openMenu = 0, openItem = 0;  // kOpen
  int topic = 0;                   // kHelp
};

// The cast keeps a character above 0x7F from turning negative where char is signed.
Key C(char c) {
  return Key::Char(static_cast<uint8_t>(c));
}
const Key kEsc = Key::Char(ascii::kEscape), kEnter = Key::Char(ascii::kEnter);
const Key kDown = Key::Extended(scan::kDown), kUp = Key::Extended(scan::kUp);
const Key kLeft = Key::Extended(scan::kLeft), kRight = Key::Extended(scan::kRight);
const Key kF1 = Key::Extended(scan::kF1);
// PC scan codes of Alt with a function key. They lie 32 above those of the arrows they act as, for
// example 104 against 72 for Up, the same distance as between a small letter and its capital.
const Key kAltF1 = Key::Extended(104), kAltF4 = Key::Extended(107), kAltF6 = Key::Extended(109),
          kAltF9 = Key::Extended(112);
const Key kAltX = Key::Extended(scan::kAltX), kAltF = Key::Extended(scan::kAltF),
          kAltP = Key::Extended(scan::kAltP);

// Each row runs in a fresh tool with its menu just opened on item 1. Selections wrap, so three
// Downs in the File menu go 1, 2, 3, 1, while two suffice in the Pwad menu. Switching menus starts
// at item 1 again: from Pwad, Right, Right, Left, Down ends on item 2 of File. Rows whose keys do
// nothing expect item 1 still open after the whole list. Keep the table below the key constants,
// because objects in one file are initialised in the order they are defined.
const std::vector<KeyCase> kKeyCases = {
    // File menu
    {1, "opens with item 1", {}, Outcome::kOpen, 1, 1},
    {1, "Esc closes", {kEsc}, Outcome::kClosed},
    {1, "Enter on item 1 asks for the name", {kEnter}, Outcome::kNamePrompt},
    {1, "Enter on item 2 builds", {kDown, kEnter}, Outcome::kBuild},
    {1, "Enter on item 3 exits", {kDown, kDown, kEnter}, Outcome::kExit},
    {1, "p asks for the name", {C('p')}, Outcome::kNamePrompt},
    {1, "P asks for the name", {C('P')}, Outcome::kNamePrompt},
    {1, "s builds", {C('s')}, Outcome::kBuild},
    {1, "S builds", {C('S')}, Outcome::kBuild},
    {1, "x exits", {C('x')}, Outcome::kExit},
    {1, "X exits", {C('X')}, Outcome::kExit},
    {1,
     "a hot letter runs at once, whatever is selected",
     {kDown, kDown, C('p')},
     Outcome::kNamePrompt},
    {1,
     "the Pwad menu's letters do nothing",
     {C('a'), C('A'), C('f'), C('F')},
     Outcome::kOpen,
     1,
     1},
    {1, "Down", {kDown}, Outcome::kOpen, 1, 2},
    {1, "Down after the last item wraps", {kDown, kDown, kDown}, Outcome::kOpen, 1, 1},
    {1, "Up on item 1 wraps to Exit", {kUp}, Outcome::kOpen, 1, 3},
    {1, "Up twice", {kUp, kUp}, Outcome::kOpen, 1, 2},
    {1, "Left switches to Pwad", {kLeft}, Outcome::kOpen, 2, 1},
    {1, "Right switches to Pwad", {kRight}, Outcome::kOpen, 2, 1},
    {1, "Left twice from Exit comes back to item 1", {kUp, kLeft, kLeft}, Outcome::kOpen, 1, 1},
    {1, "F1 on item 1", {kF1}, Outcome::kHelp, 0, 0, 1},
    {1, "F1 on item 2", {kDown, kF1}, Outcome::kHelp, 0, 0, 2},
    {1, "F1 on item 3", {kUp, kF1}, Outcome::kHelp, 0, 0, 3},
    {1, "Alt+F1 acts as Up", {kAltF1}, Outcome::kOpen, 1, 3},
    {1, "Alt+F9 acts as Down", {kAltF9}, Outcome::kOpen, 1, 2},
    {1, "Alt+F4 acts as Left", {kAltF4}, Outcome::kOpen, 2, 1},
    {1, "Alt+F6 acts as Right", {kAltF6}, Outcome::kOpen, 2, 1},
    {1,
     "Alt+X, Alt+F, Alt+P and other keys do nothing",
     {kAltX, kAltF, kAltP, C('q'), C(' '), Key::Char(ascii::kTab), Key::Extended(scan::kHome),
      Key::Extended(scan::kF1 + 1)},
     Outcome::kOpen,
     1,
     1},
    // Pwad menu
    {2, "opens with item 1", {}, Outcome::kOpen, 2, 1},
    {2, "Esc closes", {kEsc}, Outcome::kClosed},
    {2, "Enter on item 1 opens the dialog", {kEnter}, Outcome::kDialog},
    {2, "Enter on item 2 shows the future", {kDown, kEnter}, Outcome::kFuture},
    {2, "a opens the dialog", {C('a')}, Outcome::kDialog},
    {2, "A opens the dialog", {kDown, C('A')}, Outcome::kDialog},
    {2, "f shows the future", {C('f')}, Outcome::kFuture},
    {2, "F shows the future", {C('F')}, Outcome::kFuture},
    {2,
     "the File menu's letters do nothing",
     {C('p'), C('P'), C('s'), C('S'), C('x'), C('X')},
     Outcome::kOpen,
     2,
     1},
    {2, "Down", {kDown}, Outcome::kOpen, 2, 2},
    {2, "Down after the last item wraps", {kDown, kDown}, Outcome::kOpen, 2, 1},
    {2, "Up on item 1 wraps to Future", {kUp}, Outcome::kOpen, 2, 2},
    {2, "Left switches to File", {kDown, kLeft}, Outcome::kOpen, 1, 1},
    {2, "Right switches to File", {kRight}, Outcome::kOpen, 1, 1},
    {2,
     "switching back and forth keeps the help line",
     {kRight, kRight, kLeft, kDown},
     Outcome::kOpen,
     1,
     2},
    {2, "F1 on item 1", {kF1}, Outcome::kHelp, 0, 0, 4},
    {2, "F1 on Future shows topic 5", {kDown, kF1}, Outcome::kHelp, 0, 0, 5},
    {2, "Alt+F1 acts as Up", {kAltF1}, Outcome::kOpen, 2, 2},
    {2, "Alt+F9 acts as Down", {kAltF9}, Outcome::kOpen, 2, 2},
    {2, "Alt+F4 acts as Left", {kAltF4}, Outcome::kOpen, 1, 1},
    {2, "Alt+F6 acts as Right", {kAltF6}, Outcome::kOpen, 1, 1},
    {2, "Alt+X does nothing", {kAltX, kAltF, kAltP}, Outcome::kOpen, 2, 1},
};

// Indexed by topic number, which counts from 1 through both menus: File has topics 1 to 3 and Pwad
// 4 and 5.
const char* const kHelpFirstLines[] = {
    "", " File| Set pWad", " File| Save pWad", " File| Exit", " Pwad| Add a pWad", " Pwad| Future"};

// Scripts the checks and keys that follow a case's keys, by what the keys lead to.
void ScriptTheOutcome(const KeyCase& k, HeadlessPlatform& p, const ScreenSnapshot& resting) {
  auto check = [&p](std::function<void()> body) { p.keyboard.Then(std::move(body)); };
  // Copies the screen into the check. The name prompt passes a temporary, which would be gone by
  // the time the check runs.
  auto expectResting = [&](const ScreenSnapshot& screen) {
    check([&p, screen] { EXPECT_TRUE(SameScreen(screen, p.console)); });
  };
  switch (k.outcome) {
    case Outcome::kOpen:
      check([&] {
        EXPECT_TRUE(SameScreen(OpenMenuScreen(resting, k.openMenu, k.openItem), p.console));
      });
      p.keyboard.Press(kEsc);
      expectResting(resting);
      break;
    case Outcome::kClosed:
      expectResting(resting);
      break;
    case Outcome::kHelp:
      check([&] {
        EXPECT_EQ(p.TextAt(5, 38, 4), "Help");
        // Compares just the start of the line, cut to the length of the expected text.
        EXPECT_EQ(p.TextAt(6, 22, 20).substr(0, std::string(kHelpFirstLines[k.topic]).size()),
                  kHelpFirstLines[k.topic]);
      });
      p.keyboard.Press(kEnter);
      expectResting(resting);
      break;
    // The typed name has a blank on both sides and ends with Enter; the panel must show it without
    // the blanks. The expected screen comes from a second state that differs from a new one in the
    // name alone. The braces keep `named` out of the later cases, since a switch may not jump past
    // its initialisation.
    case Outcome::kNamePrompt: {
      check([&] { EXPECT_EQ(p.TextAt(5, 16, 17), "Compiled Wad Name"); });
      p.keyboard.Type(" out.wad \r");
      AppState named;
      named.outputWadName = "out.wad";
      expectResting(RestingScreen(named, kTime));
      break;
    }
    case Outcome::kBuild:
      // No output name is set: the build only beeps.
      check([&] { EXPECT_EQ(p.bell.beeps, 1); });
      expectResting(resting);
      break;
    case Outcome::kFuture:
      check([&] { EXPECT_EQ(p.TextAt(5, 20, 21), "What the future holds"); });
      p.keyboard.Press(kEnter);
      expectResting(resting);
      break;
    case Outcome::kDialog:
      check([&] { EXPECT_EQ(p.TextAt(2, 28, 11), " Load file "); });
      p.keyboard.Press(kEsc);
      expectResting(resting);
      break;
    // Nothing to queue: the tool leaves before it asks for another key.
    case Outcome::kExit:
      break;
  }
}

TEST(MenuSessionTest, EveryKeyOfTheKeyTableInEachMenu) {
  for (const KeyCase& k : kKeyCases) {
    SCOPED_TRACE(testing::Message() << (k.menu == 1 ? "File: " : "Pwad: ") << k.what);
    HeadlessPlatform p;
    AppState state;
    p.clock.Set(kTime);
    // Made by a separate run on its own platform, so it uses up none of this case's script.
    const ScreenSnapshot resting = RestingScreen(state, kTime);
    p.keyboard.PressAlt(k.menu == 1 ? 'F' : 'P');
    for (const Key key : k.keys) p.keyboard.Press(key);
    ScriptTheOutcome(k, p, resting);
    if (k.outcome == Outcome::kExit) {
      // ADD_FAILURE lets the remaining cases run, where FAIL would return from the test.
      try {
        RunTool(state, p.platform);
        ADD_FAILURE() << "the tool did not exit";
      } catch (const ProcessExited& exited) {
        EXPECT_EQ(exited.status, 0);
        // This cell lay in the first item's bar while the File menu was open, so a blank in the
        // text colour shows that the menu was cleared away.
        EXPECT_EQ(p.console.CharAt(3, 3), ' ');
        EXPECT_EQ(p.console.AttrAt(3, 3), palette::kText.Attribute());
      }
    } else {
      EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
    }
    // Catches a run that ended early, with checks or keys still waiting in the script.
    EXPECT_TRUE(p.keyboard.Finished());
  }
}

TEST(MenuSessionTest, KeepsTheClockWhileItWaits) {
  HeadlessPlatform p;
  AppState state;
  p.clock.Set("08:00:00");
  // The menu is already open when the time changes, so the second check shows that the clock is
  // repainted without going back to the main loop.
  p.keyboard.PressAlt('P').Then([&] {
    EXPECT_EQ(p.TextAt(1, 72, 9), "08:00:00 ");
    EXPECT_EQ(p.console.AttrAt(1, 72), kBar);
    EXPECT_FALSE(p.console.CursorVisible());
    p.clock.Set("08:00:01");
  });
  p.keyboard.Press(kDown).Then([&] { EXPECT_EQ(p.TextAt(1, 72, 9), "08:00:01 "); });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
}

TEST(MenuSessionTest, ClosingStepRedrawsTheSettingsWindowOverWhatACommandLeft) {
  // Scribbles over the settings window and row 25 while the menu is open; the closing step
  // puts back row 25 as saved on entry and draws the window with a blank interior.
  HeadlessPlatform p;
  AppState state;
  p.clock.Set(kTime);
  const ScreenSnapshot resting = RestingScreen(state, kTime);
  p.keyboard.PressAlt('F').Then([&] {
    p.console.SetColors(2, 4);
    // Fills the interior, columns 6 to 74, and so also runs over the bottom of the open menu's box
    // on row 6 and its shadow on row 7.
    for (int r = 6; r <= 19; ++r) p.console.WriteAt(r, 6, std::string(69, '#'));
  });
  // This check runs when the main loop waits for a key again, so it takes in the panel's text as
  // well as the window and row 25.
  p.keyboard.Press(kEsc).Then([&] { EXPECT_TRUE(SameScreen(resting, p.console)); });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
}

}  // namespace
}  // namespace cairnmill

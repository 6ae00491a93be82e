/*
 * Draws the resting screen and runs the key loop above it. Each pass of RunTool repaints the
 * settings panel from the shared AppState, waits in PollKeyWithClock while the clock keeps
 * ticking, and then opens a menu or leaves through ExitProgram.
 */
#include "app/main_screen.h"

#include <cstdlib>
#include <string>

#include "app/menu_commands.h"
#include "app/settings_panel.h"
#include "platform/console.h"
#include "screen/palette.h"

namespace cairnmill {

void PaintMainScreen(Console& console) {
  UseColours(console, palette::kDesktop);
  console.MoveCursor(1, 1);
  console.Write(std::string(Console::kColumns * Console::kRows, cp437::kLightShade));

  UseColours(console, palette::kMenuBar);
  // The padding is counted by hand: 20 + 14 + 46 = 80 columns. A version text of another length
  // needs a different last number.
  console.WriteAt(25, 1, std::string(20, ' ') + "Cairnmill v1.2" + std::string(46, ' '));
  const std::string menuBar = "  File  Pwad";
  console.WriteAt(1, 1, menuBar + std::string(Console::kColumns - menuBar.size(), ' '));

  // Columns 3 and 9 are where F and P fall in the menu text, so these writes only recolour them
  // and must follow it.
  UseColours(console, palette::kHotLetter);
  console.WriteAt(1, 3, "F");
  console.WriteAt(1, 9, "P");

  DrawSettingsWindow(console);
}

void WriteClock(Console& console, Clock& clock) {
  UseColours(console, palette::kMenuBar);
  console.Locate(1, 72, false);
  console.Write(clock.TimeOfDay() + " ");
}

Key PollKeyWithClock(Platform& platform) {
  for (;;) {
    WriteClock(platform.console, platform.clock);
    if (const std::optional<Key> key = ReadKeyNoWait(platform.keyboard)) return *key;
    // Sleep in the kernel until a key comes or the clock shows its next second.
    platform.keyboard.WaitForInput(platform.clock.UntilNextSecond());
  }
}

void ExitProgram(Platform& platform) {
  platform.console.SetTextMode();
  UseColours(platform.console, palette::kText);
  platform.console.Clear();
  platform.process.Exit(0);
  std::abort();  // Exit never returns
}

void RunTool(AppState& state, Platform& platform) {
  Console& console = platform.console;
  console.SetTextMode();
  PaintMainScreen(console);
  for (;;) {
    DrawSettingsPanel(console, state);
    const Key key = PollKeyWithClock(platform);
    // Stays 0 for a key that opens no menu, which just leads to another pass.
    int16_t menuNumber = 0;
    if (key.Is('F') || key.IsExtended(scan::kAltF)) {
      menuNumber = 1;
    } else if (key.Is('P') || key.IsExtended(scan::kAltP)) {
      menuNumber = 2;
    } else if (key.IsExtended(scan::kAltX)) {
      ExitProgram(platform);
    }
    if (menuNumber != 0) RunMenuSession(state, platform, menuNumber);
  }
}

}  // namespace cairnmill

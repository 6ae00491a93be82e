#include "app/main_screen.h"

#include <cstdlib>
#include <string>

#include "app/settings_panel.h"
#include "menus/menu_engine.h"
#include "platform/console.h"

namespace cairnmill {

void PaintMainScreen(Console& console) {
  console.SetColors(1, 7);
  console.MoveCursor(1, 1);
  console.Write(std::string(Console::kColumns * Console::kRows, cp437::kLightShade));

  console.SetColors(0, 7);
  console.WriteAt(25, 1, std::string(20, ' ') + "Cairnmill v1.2" + std::string(46, ' '));
  const std::string menuBar = "  File  Pwad";
  console.WriteAt(1, 1, menuBar + std::string(Console::kColumns - menuBar.size(), ' '));

  console.SetColors(4, 7);
  console.WriteAt(1, 3, "F");
  console.WriteAt(1, 9, "P");

  DrawSettingsWindow(console);
}

void WriteClock(Console& console, Clock& clock) {
  console.SetColors(0, 7);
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
  platform.console.SetColors(7, 0);
  platform.console.Clear();
  platform.process.Exit(0);
  std::abort();  // Exit never returns
}

void RunTool(AppState& state, Platform& platform) {
  Console& console = platform.console;
  console.SetTextMode();
  PaintMainScreen(console);
  for (;;) {
    DrawSettingsPanel(console, state.levelSlots, state.outputWadName);
    const Key key = PollKeyWithClock(platform);
    int16_t menuNumber = 0;
    if (key.Is('F') || key.IsExtended(scan::kAltF)) {
      menuNumber = 1;
    } else if (key.Is('P') || key.IsExtended(scan::kAltP)) {
      menuNumber = 2;
    } else if (key.IsExtended(scan::kAltX)) {
      ExitProgram(platform);
    }
    if (menuNumber != 0) RunMenus(state, platform, menuNumber);
  }
}

}  // namespace cairnmill

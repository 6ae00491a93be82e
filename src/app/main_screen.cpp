#include "app/main_screen.h"

#include <cstdlib>
#include <string>

#include "app/menu_commands.h"
#include "app/settings_panel.h"
#include "menus/pull_down_menu.h"
#include "platform/console.h"
#include "platform/exit_status.h"
#include "screen/palette.h"

namespace cairnmill {

namespace {

constexpr const char* kTitle = "Cairnmill v" CAIRNMILL_VERSION;

// A menu opens by its title's hot letter as a capital (the main loop does not change the
// key's case), or by Alt and that letter.
const PullDownMenu* MenuOpenedBy(Key key) {
  for (const PullDownMenu& menu : MenuBarMenus()) {
    const uint8_t letter = menu.Title().HotKey();
    if (key.Is(letter) || key.IsExtended(AltScanCode(static_cast<char>(letter)))) return &menu;
  }
  return nullptr;
}

}  // namespace

void PaintMainScreen(Console& console) {
  UseColours(console, palette::kDesktop);
  console.MoveCursor(1, 1);
  console.Write(std::string(Console::kColumns * Console::kRows, cp437::kLightShade));

  UseColours(console, palette::kMenuBar);
  std::string titleLine = std::string(20, ' ') + kTitle;
  titleLine.resize(Console::kColumns, ' ');
  console.WriteAt(25, 1, titleLine);
  console.WriteAt(1, 1, MenuBarText());

  UseColours(console, palette::kHotLetter);
  for (const PullDownMenu& menu : MenuBarMenus()) {
    console.WriteAt(1, menu.TitleColumn() + menu.Title().HotOffset(),
                    std::string(1, menu.Title().HotLetter()));
  }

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
  platform.process.Exit(ExitCode(ExitStatus::kSuccess));
  std::abort();  // Exit never returns
}

void RunTool(AppState& state, Platform& platform) {
  Console& console = platform.console;
  console.SetTextMode();
  PaintMainScreen(console);
  for (;;) {
    DrawSettingsPanel(console, state);
    const Key key = PollKeyWithClock(platform);
    if (key.IsExtended(scan::kAltX)) ExitProgram(platform);
    if (const PullDownMenu* menu = MenuOpenedBy(key))
      RunMenuSession(state, platform, menu->Number());
  }
}

}  // namespace cairnmill

// The File (1) and Pwad (2) pull-down menus as one session: the user moves between them
// and chooses an item, and the session returns the command chosen for the caller to run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "menus/pull_down_menu.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "screen/text_window.h"

namespace cairnmill {

// What a menu session reads and writes. nextKey waits for the next key (the caller's
// way of waiting, which may keep a clock going).
struct MenuTables {
  ScreenSaveBuffer& screenSave;  // row 25, then what the open menu covers
  std::function<Key()> nextKey;
};

// Saves the help line, opens menu `menuNumber` and runs the session. Every way out but
// Exit takes the open menu down; F1 shows the selected item's help page before returning
// no command. On return menuNumber holds the last menu opened. The caller runs the
// command, then ends with CloseMenus (except after Exit, which ends the tool).
std::optional<MenuCommand> ChooseFromMenus(const MenuTables& tables, Platform& platform,
                                           int16_t& menuNumber);
// Puts back the help line as it was saved when the menus opened.
void RestoreHelpLine(Console& console, const ScreenSaveBuffer& screenSave);

}  // namespace cairnmill

#pragma once

#include <string>

#include "app/app_state.h"
#include "platform/console.h"
#include "prompts/level_slots.h"

namespace cairnmill {

// The "Current Settings:" window as start-up and the menus' closing step draw it.
void DrawSettingsWindow(Console& console);
// The slot table of the state's game, the output name and, under a slot file, how many of
// its slots the table cannot show, inside the settings window; leaves colours 15 on 1.
void DrawSettingsPanel(Console& console, const AppState& state);

// A text cut to `width` cells, its last cell the cut mark, when it is longer.
std::string FitToCell(const std::string& text, size_t width);

}  // namespace cairnmill

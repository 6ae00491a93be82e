#pragma once

#include <string>

#include "platform/console.h"
#include "prompts/level_slots.h"

namespace cairnmill {

// The "Current Settings:" window as start-up and the menus' closing step draw it.
void DrawSettingsWindow(Console& console);
// The slot table and the output name inside the settings window; leaves colours 15 on 1.
void DrawSettingsPanel(Console& console, const LevelSlotTable& slots,
                       const std::string& outputWadName);

}  // namespace cairnmill

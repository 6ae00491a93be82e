#include "app/settings_panel.h"

#include <string>

#include "screen/screen_number.h"
#include "screen/text_window.h"

namespace cairnmill {

void DrawSettingsWindow(Console& console) {
  console.SetColors(15, 1);
  DrawWindow(console, 5, 5, 70, 15, "Current Settings:");
}

void DrawSettingsPanel(Console& console, const LevelSlotTable& slots,
                       const std::string& outputWadName) {
  console.SetColors(15, 1);
  console.WriteAt(7, 7, std::string("Episode") + cp437::kRightArrow);
  console.WriteAt(8, 7, std::string("Mission") + cp437::kDownArrow);
  for (int m = 1; m <= LevelSlotTable::kMissions; ++m) console.WriteAt(m + 8, 8, ScreenNumber(m));
  for (int e = 1; e <= LevelSlotTable::kEpisodes; ++e) console.WriteAt(8, 20 * e, ScreenNumber(e));
  for (int e = 1; e <= LevelSlotTable::kEpisodes; ++e) {
    for (int m = 1; m <= LevelSlotTable::kMissions; ++m) {
      const LevelSlot& slot = slots.At(e, m);
      console.WriteAt(m + 8, 20 * e - 5, slot.Used() ? slot.fileName : "   <none>");
    }
  }
  console.WriteAt(6, 20, "Current WAD:");
  console.Write(outputWadName.empty() ? "<untitled>" : outputWadName);
}

}  // namespace cairnmill

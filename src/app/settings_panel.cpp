#include "app/settings_panel.h"

#include <string>

#include "screen/text_window.h"

namespace cairnmill {

namespace {

// A number written as the screen writes numbers: a blank, the digits, a blank.
std::string Spaced(int number) {
  return " " + std::to_string(number) + " ";
}

}  // namespace

void DrawSettingsWindow(Console& console) {
  console.SetColors(15, 1);
  DrawWindow(console, 5, 5, 70, 15, "Current Settings:");
}

void DrawSettingsPanel(Console& console, const LevelSlotTable& slots,
                       const std::string& outputWadName) {
  console.SetColors(15, 1);
  console.WriteAt(7, 7, std::string("Episode") + cp437::kRightArrow);
  console.WriteAt(8, 7, std::string("Mission") + cp437::kDownArrow);
  for (int m = 1; m <= LevelSlotTable::kMissions; ++m) console.WriteAt(m + 8, 8, Spaced(m));
  for (int e = 1; e <= LevelSlotTable::kEpisodes; ++e) console.WriteAt(8, 20 * e, Spaced(e));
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

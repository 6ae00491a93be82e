#include "app/settings_panel.h"

#include <string>

#include "screen/palette.h"
#include "screen/screen_number.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

// The window is 70 x 15 from (5, 5). Inside it the heading row 8 carries the episode
// numbers and each mission has the row below it (mission m on row 8 + m); episode e has
// the column 20 * e for its number, and its slots' names start five cells to the left.
constexpr ScreenRect kWindow{5, 5, 75, 20};
constexpr int kHeadingRow = 8;
constexpr int kLabelColumn = 7;
constexpr int kMissionNumberColumn = 8;
constexpr int kNameRow = 6;
constexpr int kNameColumn = 20;

int MissionRow(int mission) {
  return kHeadingRow + mission;
}
int EpisodeColumn(int episode) {
  return 20 * episode;
}

}  // namespace

void DrawSettingsWindow(Console& console) {
  UseColours(console, palette::kSettings);
  DrawWindow(console, kWindow.left, kWindow.top, kWindow.right - kWindow.left,
             kWindow.bottom - kWindow.top, "Current Settings:");
}

void DrawSettingsPanel(Console& console, const LevelSlotTable& slots,
                       const std::string& outputWadName) {
  UseColours(console, palette::kSettings);
  console.WriteAt(kHeadingRow - 1, kLabelColumn, std::string("Episode") + cp437::kRightArrow);
  console.WriteAt(kHeadingRow, kLabelColumn, std::string("Mission") + cp437::kDownArrow);
  for (int m = 1; m <= LevelSlotTable::kMissions; ++m)
    console.WriteAt(MissionRow(m), kMissionNumberColumn, ScreenNumber(m));
  for (int e = 1; e <= LevelSlotTable::kEpisodes; ++e)
    console.WriteAt(kHeadingRow, EpisodeColumn(e), ScreenNumber(e));
  for (int e = 1; e <= LevelSlotTable::kEpisodes; ++e) {
    for (int m = 1; m <= LevelSlotTable::kMissions; ++m) {
      const LevelSlot& slot = slots.At(e, m);
      console.WriteAt(MissionRow(m), EpisodeColumn(e) - 5,
                      slot.Used() ? slot.fileName : "   <none>");
    }
  }
  console.WriteAt(kNameRow, kNameColumn, "Current WAD:");
  console.Write(outputWadName.empty() ? "<untitled>" : outputWadName);
}

}  // namespace cairnmill

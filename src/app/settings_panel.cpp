#include "app/settings_panel.h"

#include <string>

#include "screen/palette.h"
#include "screen/screen_number.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

// The window is 70 x 15 from (5, 5); its interior runs from column 6 to 74, row 6 to 19.
// Inside it the heading row 8 carries the episode numbers and each mission has the row
// below it (mission m on row 8 + m); episode e has the column 20 * e for its number, and
// its slots' names start five cells to the left, 20 cells each.
constexpr ScreenRect kWindow{5, 5, 75, 20};
constexpr int kHeadingRow = 8;
constexpr int kLabelColumn = 7;
constexpr int kMissionNumberColumn = 8;
constexpr int kNameRow = 6;
constexpr int kNameColumn = 20;
constexpr int kLastInnerColumn = kWindow.right - 1;
constexpr size_t kEpisodeCellWidth = 20;
// "Current WAD:" is 12 cells; the name runs from the next to the frame.
constexpr size_t kOutputFieldWidth = kLastInnerColumn - (kNameColumn + 12) + 1;
// The slots a slot file fills that the table cannot show are counted on the last row.
constexpr int kNotShownRow = kWindow.bottom - 1;
// The Doom II table: four columns of eight maps, each a two-digit number, a blank and a
// name cell of 13 (a full 8.3 name and one more), 17 cells from one column to the next.
constexpr int kMapColumns = 4;
constexpr int kMapsPerColumn = 8;
constexpr int kMapColumnWidth = 17;
constexpr size_t kMapCellWidth = 13;
// » marks a cut name (a ~ would read as part of an 8.3 alias).
constexpr char kCutMark = '\xAF';
constexpr const char* kNoFile = "   <none>";

int MissionRow(int mission) {
  return kHeadingRow + mission;
}
int EpisodeColumn(int episode) {
  return 20 * episode;
}
int MapColumn(int map) {
  return kLabelColumn + kMapColumnWidth * ((map - 1) / kMapsPerColumn);
}
int MapRow(int map) {
  return kHeadingRow + 1 + (map - 1) % kMapsPerColumn;
}

std::string TwoDigits(int number) {
  return {static_cast<char>('0' + number / 10), static_cast<char>('0' + number % 10)};
}

std::string CellText(const LevelSlot& slot, size_t width) {
  return FitToCell(slot.Used() ? slot.fileName : kNoFile, width);
}

void DrawDoomTable(Console& console, const LevelSlotTable& slots) {
  console.WriteAt(kHeadingRow - 1, kLabelColumn, std::string("Episode") + cp437::kRightArrow);
  console.WriteAt(kHeadingRow, kLabelColumn, std::string("Mission") + cp437::kDownArrow);
  for (int m = 1; m <= LevelSlotTable::kMissions; ++m)
    console.WriteAt(MissionRow(m), kMissionNumberColumn, ScreenNumber(m));
  for (int e = 1; e <= LevelSlotTable::kEpisodes; ++e)
    console.WriteAt(kHeadingRow, EpisodeColumn(e), ScreenNumber(e));
  for (int e = 1; e <= LevelSlotTable::kEpisodes; ++e) {
    for (int m = 1; m <= LevelSlotTable::kMissions; ++m) {
      console.WriteAt(MissionRow(m), EpisodeColumn(e) - 5,
                      CellText(slots.At(e, m), kEpisodeCellWidth));
    }
  }
}

void DrawDoom2Table(Console& console, const LevelSlotTable& slots) {
  for (int column = 0; column < kMapColumns; ++column) {
    const int first = column * kMapsPerColumn + 1;
    console.WriteAt(kHeadingRow, MapColumn(first),
                    "MAP" + TwoDigits(first) + "-" + TwoDigits(first + kMapsPerColumn - 1));
  }
  for (int map = 1; map <= LevelSlotTable::kMaps; ++map) {
    console.WriteAt(MapRow(map), MapColumn(map), TwoDigits(map) + " ");
    console.Write(CellText(slots.At(*MapName::Numbered(map)), kMapCellWidth));
  }
}

void DrawNotShownCount(Console& console, const AppState& state) {
  if (!state.slotFile) return;
  int notShown = 0;
  for (const MapName& target : state.levelSlots.UsedTargets())
    notShown += !TableShows(state.game, target);
  if (notShown == 0) return;
  const std::string& path = state.slotFile->path;
  const std::string name = path.substr(path.rfind('/') + 1);
  const std::string line = "+ " + std::to_string(notShown) + (notShown == 1 ? " slot" : " slots") +
                           " of " + name + " not shown";
  console.WriteAt(kNotShownRow, kLabelColumn, FitToCell(line, kLastInnerColumn - kLabelColumn + 1));
}

}  // namespace

std::string FitToCell(const std::string& text, size_t width) {
  if (text.size() <= width) return text;
  return text.substr(0, width - 1) + kCutMark;
}

void DrawSettingsWindow(Console& console) {
  UseColours(console, palette::kSettings);
  DrawWindow(console, kWindow.left, kWindow.top, kWindow.right - kWindow.left,
             kWindow.bottom - kWindow.top, "Current Settings:");
}

void DrawSettingsPanel(Console& console, const AppState& state) {
  UseColours(console, palette::kSettings);
  if (state.game == Game::kDoom2) {
    DrawDoom2Table(console, state.levelSlots);
  } else {
    DrawDoomTable(console, state.levelSlots);
  }
  DrawNotShownCount(console, state);
  console.WriteAt(kNameRow, kNameColumn, "Current WAD:");
  const std::string& name = state.outputWadName;
  console.Write(FitToCell(name.empty() ? "<untitled>" : name, kOutputFieldWidth));
}

}  // namespace cairnmill

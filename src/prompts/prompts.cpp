#include "prompts/prompts.h"

#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/line_editor.h"
#include "platform/text.h"
#include "prompts/level_slots.h"
#include "screen/palette.h"
#include "screen/screen_number.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

// Where the prompts draw: a window of 40 x 6 from (5, 5), over the settings window's
// corner; the fields' rows are the window's second and fourth inner rows.
constexpr int kWindowLeft = 5;
constexpr int kWindowTop = 5;
constexpr int kWindowWidth = 40;
constexpr int kWindowHeight = 6;
constexpr int kLabelColumn = 7;
constexpr int kEpisodeRow = 7;
constexpr int kMissionRow = 9;
constexpr int kNameRow = kEpisodeRow;
// "Episode (1-3): " is 15 characters from column 7, so its field starts at column 22; the
// digit is read one cell in, where the screen number's digit stands.
constexpr int kNumberFieldColumn = kLabelColumn + 15;
// "Name: " is 6 characters from column 7.
constexpr int kNameFieldColumn = kLabelColumn + 6;
constexpr int kNameFieldWidth = 12;
// The longest output name the name prompt takes: typed from column 13, 32 characters end
// in column 44, inside the prompt window's frame at column 45.
constexpr size_t kLongestOutputName = 32;

// A prompt window over the settings window; nothing under it is saved.
void DrawPromptWindow(Console& console, std::string_view title) {
  UseColours(console, palette::kSettings);
  DrawWindow(console, kWindowLeft, kWindowTop, kWindowWidth, kWindowHeight, title);
}

// A label in 15 on 1 followed by its empty field in 15 on 0; leaves colours 15 on 0.
void DrawLabelledField(Console& console, int row, std::string_view label, int fieldWidth) {
  UseColours(console, palette::kSettings);
  console.WriteAt(row, kLabelColumn, label);
  UseColours(console, palette::kPromptField);
  console.Write(std::string(fieldWidth, ' '));
  console.NewLine();
}

// The digit a character stands for; an extended key's scan code counts as a character of
// its own, so Alt+N (49) and Alt+M (50) read as 1 and 2.
int DigitValue(uint8_t character) {
  return character - '0';
}

int ReadDigitInRange(Platform& platform, int row, int highest) {
  for (;;) {
    platform.console.Locate(row, kNumberFieldColumn + 1, true);
    const int value = DigitValue(WaitChar(platform.keyboard));
    if (value >= 1 && value <= highest) return value;
  }
}

void ShowNumber(Console& console, int row, int value) {
  console.Locate(row, kNumberFieldColumn, false);
  console.Write(ScreenNumber(value));
}

// Reads a mission digit, or returns 0 when Backspace asks for the episode again.
int ReadMissionOrBack(Platform& platform) {
  for (;;) {
    platform.console.Locate(kMissionRow, kNumberFieldColumn + 1, true);
    const uint8_t character = WaitChar(platform.keyboard);
    if (character == ascii::kBackspace) return 0;
    const int value = DigitValue(character);
    if (value >= 1 && value <= 9) return value;
  }
}

LevelAnswer AskLevel(Platform& platform, std::string_view title) {
  Console& console = platform.console;
  DrawPromptWindow(console, title);
  DrawLabelledField(console, kEpisodeRow, "Episode (1-3): ", 3);
  DrawLabelledField(console, kMissionRow, "Mission (1-9): ", 3);
  LevelAnswer answer;
  for (;;) {
    answer.episode = static_cast<int16_t>(ReadDigitInRange(platform, kEpisodeRow, 3));
    ShowNumber(console, kEpisodeRow, answer.episode);
    const int mission = ReadMissionOrBack(platform);
    if (mission == 0) continue;
    answer.mission = static_cast<int16_t>(mission);
    ShowNumber(console, kMissionRow, answer.mission);
    return answer;
  }
}

// "Map (01-32): " is 13 characters from column 7; its field of four holds the two digits
// in its middle cells, as a screen number holds one.
constexpr int kMapFieldColumn = kLabelColumn + 13;
constexpr int kMapFieldWidth = 4;

void ShowDigit(Console& console, int column, int digit) {
  console.Locate(kEpisodeRow, column, false);
  console.Write(std::string(1, static_cast<char>('0' + digit)));
}

// The tens digit of a map number up to `highest`.
int ReadTens(Platform& platform, int highest) {
  for (;;) {
    platform.console.Locate(kEpisodeRow, kMapFieldColumn + 1, true);
    const int value = DigitValue(WaitChar(platform.keyboard));
    if (value >= 0 && value <= highest / 10) return value;
  }
}

// The units digit, or -1 when Backspace asks for the tens again.
int ReadUnitsOrBack(Platform& platform, int tens, int highest) {
  for (;;) {
    platform.console.Locate(kEpisodeRow, kMapFieldColumn + 2, true);
    const uint8_t character = WaitChar(platform.keyboard);
    if (character == ascii::kBackspace) return -1;
    const int value = DigitValue(character);
    const int number = tens * 10 + value;
    if (value >= 0 && value <= 9 && number >= 1 && number <= highest) return value;
  }
}

LevelAnswer AskMap(Platform& platform, std::string_view title, int highest) {
  Console& console = platform.console;
  DrawPromptWindow(console, title);
  const std::string label = "Map (01-" + std::to_string(highest) + "): ";
  DrawLabelledField(console, kEpisodeRow, label, kMapFieldWidth);
  for (;;) {
    const int tens = ReadTens(platform, highest);
    ShowDigit(console, kMapFieldColumn + 1, tens);
    const int units = ReadUnitsOrBack(platform, tens, highest);
    if (units < 0) continue;
    ShowDigit(console, kMapFieldColumn + 2, units);
    return LevelAnswer{0, static_cast<int16_t>(tens * 10 + units)};
  }
}

}  // namespace

LevelAnswer AskTargetMap(Platform& platform) {
  return AskMap(platform, "Compiled Wad MAPxx", LevelSlotTable::kMaps);
}

LevelAnswer AskSourceMap(Platform& platform) {
  return AskMap(platform, "Loading Wad MAPxx", 99);
}

LevelAnswer AskTargetSlot(Platform& platform) {
  return AskLevel(platform, "Compiled Wad ExMy");
}

LevelAnswer AskSourceLevel(Platform& platform) {
  return AskLevel(platform, "Loading Wad ExMy");
}

void AskOutputName(Platform& platform, std::string& outputWadName) {
  Console& console = platform.console;
  DrawPromptWindow(console, "Compiled Wad Name");
  DrawLabelledField(console, kNameRow, "Name: ", kNameFieldWidth);
  console.Locate(kNameRow, kNameFieldColumn, true);
  const std::string entry = ReadEditedLine(console, platform.keyboard, kLongestOutputName);
  // The cursor is parked, hidden, where the level prompts' fields begin.
  console.Locate(kNameRow, kNumberFieldColumn, false);
  const std::string_view name = TrimBlanks(entry);
  if (!name.empty()) outputWadName = std::string(name);
}

}  // namespace cairnmill

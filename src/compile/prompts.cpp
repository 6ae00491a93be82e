#include "compile/prompts.h"

#include <string>
#include <string_view>

#include "platform/keyboard.h"
#include "platform/line_editor.h"
#include "screen/screen_number.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

constexpr int kLabelColumn = 7;
constexpr int kEpisodeRow = 7;
constexpr int kMissionRow = 9;
constexpr int kNumberFieldColumn = 22;

// A prompt window over the settings window; nothing under it is saved.
void DrawPromptWindow(Console& console, std::string_view title) {
  console.SetColors(15, 1);
  DrawWindow(console, 5, 5, 40, 6, title);
}

// A label in 15 on 1 followed by its empty field in 15 on 0; leaves colours 15 on 0.
void DrawLabelledField(Console& console, int row, std::string_view label, int fieldWidth) {
  console.SetColors(15, 1);
  console.WriteAt(row, kLabelColumn, label);
  console.SetBackground(0);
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

void AskLevel(AppState& state, Platform& platform, std::string_view title) {
  Console& console = platform.console;
  DrawPromptWindow(console, title);
  DrawLabelledField(console, kEpisodeRow, "Episode (1-3): ", 3);
  DrawLabelledField(console, kMissionRow, "Mission (1-9): ", 3);
  for (;;) {
    state.promptEpisode = static_cast<int16_t>(ReadDigitInRange(platform, kEpisodeRow, 3));
    ShowNumber(console, kEpisodeRow, state.promptEpisode);
    const int mission = ReadMissionOrBack(platform);
    if (mission == 0) continue;
    state.promptMission = static_cast<int16_t>(mission);
    ShowNumber(console, kMissionRow, state.promptMission);
    return;
  }
}

std::string_view TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

void AskTargetSlot(AppState& state, Platform& platform) {
  AskLevel(state, platform, "Compiled Wad ExMy");
}

void AskSourceLevel(AppState& state, Platform& platform) {
  AskLevel(state, platform, "Loading Wad ExMy");
}

void AskOutputName(AppState& state, Platform& platform) {
  Console& console = platform.console;
  DrawPromptWindow(console, "Compiled Wad Name");
  DrawLabelledField(console, kEpisodeRow, "Name: ", 12);
  console.Locate(kEpisodeRow, 13, true);
  const std::string entry = ReadEditedLine(console, platform.keyboard);
  console.Locate(kEpisodeRow, 22, false);
  const std::string_view name = TrimBlanks(entry);
  if (!name.empty()) state.outputWadName = std::string(name);
}

}  // namespace cairnmill

#include "compile/pwad_builder.h"

#include <string>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/keyboard.h"
#include "screen/screen_number.h"
#include "screen/text_window.h"
#include "wad/pwad_writer.h"
#include "wad/wad_names.h"

namespace cairnmill {

namespace {

constexpr int kTextColumn = 12;
constexpr int kTitleRow = 12;
constexpr int kProgressRow = 13;
constexpr int kNameRow = 14;

void DrawProgressWindow(Console& console) {
  console.SetColors(15, 7);
  DrawWindow(console, 10, 11, 40, 4, "Compiling...");
  console.SetColors(15, 1);
  console.WriteAt(kTitleRow, kTextColumn, "Carefully building your wad file...  ");
  console.NewLine();
  console.WriteAt(kProgressRow, kTextColumn, std::string(37, ' '));
  console.WriteAt(kNameRow, kTextColumn, std::string(37, ' '));
}

// Draws the progress of the build in the "Compiling..." window.
class ProgressWindow : public BuildObserver {
 public:
  explicit ProgressWindow(Platform& platform) : platform_(platform) {}

  void SlotReached(int episode, int mission) override {
    Console& console = platform_.console;
    console.WriteAt(
        kProgressRow, kTextColumn,
        "Episode" + ScreenNumber(episode) + " Mission" + ScreenNumber(mission) + "    ");
    console.NewLine();
    platform_.display.PresentIfDue();
  }

  void EntryExamined(const LumpName& name) override {
    // Zero bytes go to the screen as they are; a zero cell shows as a blank.
    platform_.console.WriteAt(kNameRow, kTextColumn, std::string(NameBytes(name)) + "      ");
    platform_.display.PresentIfDue();
  }

  // Asked between lumps and copy blocks: the tool was told to end.
  bool StopRequested() override { return platform_.process.PendingEndingSignal() != 0; }

 private:
  Platform& platform_;
};

const char* ErrorMessage(BuildError error) {
  switch (error) {
    case BuildError::kNotAWad:
      return "Error: Not an iWad or pWad!";
    case BuildError::kDamaged:
      return "Error: Damaged wad file!";
    case BuildError::kCantWrite:
    case BuildError::kOutOfMemory:
    case BuildError::kInterrupted:  // ends the tool before any message
    case BuildError::kNone:
      break;
  }
  return "Error: Can't write pWad!";
}

void ShowError(Platform& platform, BuildError error) {
  platform.console.WriteAt(kNameRow, kTextColumn, ErrorMessage(error));
  platform.console.NewLine();
  platform.bell.Beep();
  // The key that acknowledges the error is left for the main loop to read.
  WaitKeyPressed(platform.keyboard);
}

}  // namespace

void BuildPwad(AppState& state, Platform& platform) {
  state.outputWadName = RemoveLeadingBlanks(state.outputWadName);
  if (state.outputWadName.empty()) {
    platform.bell.Beep();
    return;
  }
  state.outputWadName = TidyWadName(state.outputWadName);
  const std::string outputPath = ResolveDosPath(state.currentDirectory, state.outputWadName);
  DrawProgressWindow(platform.console);

  // Each used slot's name is completed and stored back as the build reaches it, so after
  // an error the slots not reached keep their names as they were.
  const SlotRequests requests = [&state](int episode, int mission) -> std::optional<LevelRequest> {
    LevelSlot& slot = state.levelSlots.At(episode, mission);
    if (!slot.Used()) return std::nullopt;
    slot.fileName = TidyWadName(slot.fileName);
    const std::string& directory = slot.directory.empty() ? state.currentDirectory : slot.directory;
    return LevelRequest{ResolveDosPath(directory, slot.fileName), slot.sourceEpisode,
                        slot.sourceMission};
  };
  ProgressWindow progress(platform);
  const BuildOutcome outcome = WritePwad(outputPath, requests, progress, state.outputDirectory);
  // Told to end: a build that stopped has removed its temporary file and ends the tool
  // by the signal; one that had begun its commit completed it, and the tool ends as done.
  if (const int signal = platform.process.PendingEndingSignal()) {
    if (outcome.Ok()) platform.process.Exit(0);
    platform.process.EndBySignal(signal);
  }
  if (!outcome.Ok()) ShowError(platform, outcome.error);
}

}  // namespace cairnmill

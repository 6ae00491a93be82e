#include "prompts/pwad_builder.h"

#include <new>
#include <string>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/keyboard.h"
#include "screen/palette.h"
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
  UseColours(console, palette::kDialog);
  DrawWindow(console, 10, 11, 40, 4, "Compiling...");
  UseColours(console, palette::kSettings);
  console.WriteAt(kTitleRow, kTextColumn, "Carefully building your wad file...  ");
  console.NewLine();
  console.WriteAt(kProgressRow, kTextColumn, std::string(37, ' '));
  console.WriteAt(kNameRow, kTextColumn, std::string(37, ' '));
}

// Draws the progress of the build in the "Compiling..." window.
class ProgressWindow : public BuildObserver {
 public:
  explicit ProgressWindow(Platform& platform) : platform_(platform) {}

  void SlotReached(const MapName& slot) override {
    Console& console = platform_.console;
    console.WriteAt(kProgressRow, kTextColumn,
                    "Episode" + ScreenNumber(slot.Episode()) + " Mission" +
                        ScreenNumber(slot.Mission()) + "    ");
    console.NewLine();
    platform_.display.PresentIfDue();
  }

  void EntryExamined(const LumpName& name) override {
    // Zero bytes go to the screen as they are; a zero cell shows as a blank.
    platform_.console.WriteAt(kNameRow, kTextColumn, std::string(NameBytes(name)) + "      ");
    platform_.display.PresentIfDue();
  }

  // The slot is skipped, as ever, but not in silence: the tool's failure signal.
  void LevelMissing(const MapName& /*slot*/, const LevelRequest& /*request*/) override {
    platform_.bell.Beep();
  }

  // Asked between lumps and copy blocks: the tool was told to end.
  bool StopRequested() override { return platform_.process.PendingEndingSignal() != 0; }

 private:
  Platform& platform_;
};

const char* ErrorMessage(BuildError error) {
  switch (error) {
    case BuildError::kCantRead:
    case BuildError::kNotAWad:
      return "Error: Not an iWad or pWad!";
    case BuildError::kDamaged:
      return "Error: Damaged wad file!";
    case BuildError::kCantWrite:
    case BuildError::kOutOfMemory:
    case BuildError::kLevelMissing:  // the interactive build skips such a slot
    case BuildError::kInterrupted:   // ends the tool before any message
    case BuildError::kNotAnIwad:     // the plain build takes no IWAD, resources or recipe
    case BuildError::kResourceClash:
    case BuildError::kResourcesMissing:
    case BuildError::kBadRecipe:
    case BuildError::kNone:
      break;
  }
  return "Error: Can't write pWad!";
}

}  // namespace

void ShowCompileFailure(Platform& platform, const std::string& message) {
  platform.console.WriteAt(kNameRow, kTextColumn, message);
  platform.console.NewLine();
  platform.bell.Beep();
  // The key that acknowledges the error is left for the main loop to read.
  WaitKeyPressed(platform.keyboard);
}

namespace {

// The file a slot's level is read from: the one its name resolved to when it was filled,
// else its (tidied) name resolved in its directory now.
std::string SourcePath(const LevelSlot& slot, const std::string& currentDirectory) {
  if (!slot.realPath.empty()) return slot.realPath;
  return ResolveDosPath(slot.directory.empty() ? currentDirectory : slot.directory, slot.fileName);
}

BuildOutcome RunBuild(const PwadTables& tables, Platform& platform) {
  const std::string outputPath = ResolveDosPath(tables.currentDirectory, tables.outputWadName);
  DrawProgressWindow(platform.console);

  // Each used slot's name is completed and stored back as the build reaches it, so after
  // an error the slots not reached keep their names as they were.
  const SlotRequests requests = [&tables](int episode, int mission) -> std::optional<LevelRequest> {
    LevelSlot& slot = tables.slots.At(episode, mission);
    if (!slot.Used()) return std::nullopt;
    slot.fileName = TidyWadName(slot.fileName);
    return LevelRequest{SourcePath(slot, tables.currentDirectory), slot.sourceEpisode,
                        slot.sourceMission};
  };
  ProgressWindow progress(platform);
  return WritePwad(outputPath, requests, progress, tables.outputDirectory);
}

}  // namespace

bool BuildPwad(const PwadTables& tables, Platform& platform) {
  std::string& outputWadName = tables.outputWadName;
  outputWadName = RemoveLeadingBlanks(outputWadName);
  if (outputWadName.empty()) {
    platform.bell.Beep();
    return false;
  }
  outputWadName = TidyWadName(outputWadName);
  BuildOutcome outcome;
  try {
    outcome = RunBuild(tables, platform);
  } catch (const std::bad_alloc&) {
    // Memory ran out around the build's own work (resolving a name, say): a failed
    // build all the same, and the table stays as it is.
    outcome.error = BuildError::kOutOfMemory;
  }
  // Told to end: a build that stopped has removed its temporary file and ends the tool
  // by the signal; one that had begun its commit completed it, and the tool ends as done.
  if (const int signal = platform.process.PendingEndingSignal()) {
    if (outcome.Ok()) platform.process.Exit(0);
    platform.process.EndBySignal(signal);
  }
  if (!outcome.Ok()) ShowCompileFailure(platform, ErrorMessage(outcome.error));
  return outcome.Ok();
}

}  // namespace cairnmill

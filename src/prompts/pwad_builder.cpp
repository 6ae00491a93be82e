#include "prompts/pwad_builder.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/exit_status.h"
#include "platform/keyboard.h"
#include "platform/wad_files.h"
#include "prompts/words_page.h"
#include "screen/palette.h"
#include "screen/screen_number.h"
#include "screen/text_window.h"
#include "wad/pack/output_checks.h"
#include "wad/pack/pack.h"
#include "wad/pack/pack_words.h"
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

// Draws the progress of the build in the "Compiling..." window. Each used slot's name is
// completed and stored back as the build reaches it, so after an error the slots not
// reached keep their names as they were.
class ProgressWindow : public BuildObserver {
 public:
  ProgressWindow(Platform& platform, LevelSlotTable& slots) : platform_(platform), slots_(slots) {}

  void SlotReached(const MapName& slot) override {
    if (LevelSlot& cell = slots_.At(slot); cell.Used()) cell.fileName = TidyWadName(cell.fileName);
    Console& console = platform_.console;
    console.WriteAt(kProgressRow, kTextColumn, ProgressLine(slot));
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
  // "Episode 1 Mission 4" for ExMy, "Map 07" for MAPxx, blanks to the same width.
  static std::string ProgressLine(const MapName& slot) {
    if (slot.IsEpisodic()) {
      return "Episode" + ScreenNumber(slot.Episode()) + " Mission" + ScreenNumber(slot.Mission()) +
             "    ";
    }
    const std::string line = "Map " + slot.Text().substr(3);
    return line + std::string(25 - line.size(), ' ');
  }

  Platform& platform_;
  LevelSlotTable& slots_;
};

const char* ErrorMessage(WadErrorKind error) {
  switch (error) {
    case WadErrorKind::kCantRead:
    case WadErrorKind::kNotAWad:
      return "Error: Not an iWad or pWad!";
    case WadErrorKind::kDamaged:
      return "Error: Damaged wad file!";
    case WadErrorKind::kCantWrite:
    case WadErrorKind::kOutOfMemory:
    case WadErrorKind::kLevelMissing:  // the interactive build skips such a slot
    case WadErrorKind::kInterrupted:   // ends the tool before any message
    case WadErrorKind::kNotAnIwad:     // the plain build takes no IWAD, resources or recipe
    case WadErrorKind::kResourceClash:
    case WadErrorKind::kResourcesMissing:
    case WadErrorKind::kBadRecipe:
    case WadErrorKind::kBadImport:
    case WadErrorKind::kBadMedia:
    case WadErrorKind::kRuleNotWritten:  // the batch tool's make rule alone
      break;
  }
  return "Error: Can't write pWad!";
}

// The file a slot's level is read from: the one its name resolved to when it was filled,
// else its name, completed as the build completes it, resolved in its directory now.
std::string SourcePath(const LevelSlot& slot, const std::string& currentDirectory) {
  if (!slot.realPath.empty()) return slot.realPath;
  return ResolveDosPath(slot.directory.empty() ? currentDirectory : slot.directory,
                        TidyWadName(slot.fileName));
}

// The plain build's pack: each used slot's level under its slot's name, every slot of the
// game's table reached, a level not in its source skipped. The files are named in what
// the build says by the name each has, as a listing shows it (no blanks, no 8.3 alias).
pack::PackRecipe PlainRecipe(const PwadTables& tables, const std::string& outputPath) {
  pack::PackRecipe recipe;
  recipe.output = {outputPath, tables.outputWadName};
  const LevelSlotTable& slots = tables.slots;
  for (const MapName& target : slots.UsedTargets()) {
    const LevelSlot& slot = slots.At(target);
    const std::string path = SourcePath(slot, tables.currentDirectory);
    recipe.slots.push_back(
        {target, {path, path.substr(path.rfind('/') + 1)}, slot.Source(), std::nullopt});
  }
  recipe.reachedTargets = TableTargets(tables.game);
  recipe.missingLevelFails = false;
  return recipe;
}

// How a Save ended: its failure, if any, and whether that is among the words (a slot
// file's pack says it there, as cairnmill-build would) or is the window's message.
struct SaveOutcome {
  std::optional<WadFailure> failure;
  bool refused = false;  // an output that may not be written: the window says so
};

// Plans and writes the recipe's pack; what the build says goes to `words`, in the order
// cairnmill-build says it, naming the slot file's keys where it names its flags.
SaveOutcome SavePack(const pack::PackRecipe& recipe, const PwadTables& tables, Platform& platform,
                     std::vector<std::string>& words) {
  if (auto problem = pack::RecipeProblem(recipe))
    return {WadFailure{WadErrorKind::kBadRecipe, "", *problem}};
  if (auto refused = pack::CheckOutputs(recipe)) return {std::move(refused), true};
  const pack::PlanOutcome planned = pack::PlanPack(recipe, nullptr, pack::PlanUse::kWriteOnly);
  if (!planned.plan) return {planned.failure};
  const pack::PackPlan& plan = *planned.plan;
  ProgressWindow progress(platform, tables.slots);
  pack::PackWrite written =
      pack::WritePack(plan, recipe.output.path, progress, tables.outputDirectory);
  for (std::string& line : written.said) words.push_back(pack::InSlotFileWords(std::move(line)));
  for (const std::string& renamed : plan.renames) words.push_back(renamed);
  for (const std::string& missing : plan.missingResources)
    words.push_back(recipe.output.shown + ": " + pack::InSlotFileWords(missing));
  return {std::move(written.failure)};
}

}  // namespace

void ShowCompileFailure(Platform& platform, const std::string& message) {
  platform.console.WriteAt(kNameRow, kTextColumn, message);
  platform.console.NewLine();
  platform.bell.Beep();
  // The key that acknowledges the error is left for the main loop to read.
  WaitKeyPressed(platform.keyboard);
}

bool BuildPwad(const PwadTables& tables, Platform& platform) {
  std::string& outputWadName = tables.outputWadName;
  outputWadName = RemoveLeadingBlanks(outputWadName);
  if (outputWadName.empty()) {
    platform.bell.Beep();
    return false;
  }
  outputWadName = TidyWadName(outputWadName);
  std::vector<std::string> said;
  std::vector<std::string>& words = tables.words != nullptr ? *tables.words : said;
  SaveOutcome saved;
  bool failureSaid = false;  // the failure is among the words, for the page
  try {
    pack::PackRecipe recipe;
    if (tables.packRecipe) {
      for (const MapName& target : tables.slots.UsedTargets()) {
        LevelSlot& slot = tables.slots.At(target);
        slot.fileName = TidyWadName(slot.fileName);
      }
      recipe = tables.packRecipe();
    } else {
      recipe = PlainRecipe(tables, ResolveDosPath(tables.currentDirectory, outputWadName));
    }
    DrawProgressWindow(platform.console);
    // Planning a slot file's pack reads its sources first, which can take a while: the
    // window shows meanwhile.
    if (tables.packRecipe) platform.display.Present();
    saved = SavePack(recipe, tables, platform, words);
    const std::optional<WadFailure>& failure = saved.failure;
    // A slot file's pack says its failure among the words, as cairnmill-build would.
    failureSaid = tables.packRecipe && !saved.refused && failure &&
                  failure->kind != WadErrorKind::kInterrupted;
    // Missing resources are said already, one a line.
    if (failureSaid && failure->kind != WadErrorKind::kResourcesMissing) {
      words.push_back(
          pack::InSlotFileWords(pack::FailureWords(*failure, recipe.Shown(failure->file))));
    }
  } catch (const std::bad_alloc&) {
    // Memory ran out around the build's own work (resolving a name, say): a failed
    // build all the same, and the table stays as it is.
    saved = {WadFailure{WadErrorKind::kOutOfMemory, "", "out of memory"}};
  }
  const std::optional<WadFailure>& failure = saved.failure;
  // Told to end: a build that stopped has removed its temporary file and ends the tool
  // by the signal; one that had begun its commit completed it, and the tool ends as done.
  if (const int signal = platform.process.PendingEndingSignal()) {
    if (!failure) platform.process.Exit(ExitCode(ExitStatus::kSuccess));
    platform.process.EndBySignal(signal);
  }
  if (!failure) return true;
  if (failureSaid && tables.words != nullptr) {
    // The words say what failed, and the page that shows them takes the key.
    platform.bell.Beep();
    ShowWordsPage(platform, *tables.words);
    tables.words->clear();
  } else {
    ShowCompileFailure(platform, ErrorMessage(failure->kind));
  }
  return false;
}

}  // namespace cairnmill

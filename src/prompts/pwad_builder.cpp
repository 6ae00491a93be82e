#include "prompts/pwad_builder.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/dos_names.h"
#include "platform/keyboard.h"
#include "platform/wad_files.h"
#include "prompts/words_page.h"
#include "screen/palette.h"
#include "screen/screen_number.h"
#include "screen/text_window.h"
#include "wad/pack/pack.h"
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

// Draws the progress of the build in the "Compiling..." window, and keeps what the build
// says in the batch builder's words; `recipe` names the files as the words give them.
class ProgressWindow : public BuildObserver {
 public:
  ProgressWindow(Platform& platform, const pack::PackRecipe& recipe,
                 std::vector<std::string>* words)
      : platform_(platform), recipe_(recipe), words_(words) {}

  void SlotReached(const MapName& slot) override {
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
  void LevelMissing(const MapName& slot, const LevelRequest& request) override {
    platform_.bell.Beep();
    Say(recipe_.Shown(request.path) + ": no level " + request.source.Text() + " (for slot " +
        slot.Text() + ")");
  }

  void LevelDuplicated(const MapName& slot, const LevelRequest& request, int copies) override {
    Say("warning: " + pack::LevelDuplicatedWarning(recipe_, slot, request, copies));
  }

  void LumpLeftOut(const MapName& slot, const LevelRequest& request,
                   const LumpName& lump) override {
    Say("warning: " + pack::LumpLeftOutWarning(recipe_, slot, request, lump));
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

  void Say(std::string text) {
    if (words_ != nullptr) words_->push_back(std::move(text));
  }

  Platform& platform_;
  const pack::PackRecipe& recipe_;
  std::vector<std::string>* words_;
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
    case BuildError::kBadImport:
    case BuildError::kRuleNotWritten:  // the batch tool's make rule alone
    case BuildError::kNone:
      break;
  }
  return "Error: Can't write pWad!";
}

// A failure as cairnmill-build says it after its name: the file, then what is wrong.
std::string FailureWords(const WadOutcome& outcome, const pack::PackRecipe& recipe) {
  std::string what = outcome.reason;
  switch (outcome.error) {
    case WadErrorKind::kCantRead:
      what = "cannot read: " + what;
      break;
    case WadErrorKind::kDamaged:
      what = "damaged WAD: " + what;
      break;
    case WadErrorKind::kCantWrite:
      what = "cannot write: " + what;
      break;
    default:
      break;
  }
  return outcome.file.empty() ? what : recipe.Shown(outcome.file) + ": " + what;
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

// The slots a build reaches: every slot of the game's table, used or not, and every other
// used slot, in the order they are written.
std::vector<MapName> ReachedTargets(const PwadTables& tables) {
  std::vector<MapName> targets = TableTargets(tables.game);
  for (const MapName& target : tables.slots.UsedTargets()) {
    if (!TableShows(tables.game, target)) targets.push_back(target);
  }
  std::sort(targets.begin(), targets.end());
  return targets;
}

// An existing output that is neither empty nor a WAD (a text file the name happens to
// give) is kept: the build fails as one that cannot write.
std::optional<BuildOutcome> ForeignOutput(const std::string& outputPath) {
  try {
    CheckNotForeign(outputPath);
  } catch (const WriteError& error) {
    return BuildOutcome{WadErrorKind::kCantWrite, outputPath, error.what()};
  }
  return std::nullopt;
}

// The plain build: each slot's level copied under its slot's name.
BuildOutcome RunBuild(const PwadTables& tables, Platform& platform) {
  const std::string outputPath = ResolveDosPath(tables.currentDirectory, tables.outputWadName);
  DrawProgressWindow(platform.console);
  if (auto foreign = ForeignOutput(outputPath)) return *foreign;

  // Only to name the files in what the build says: by the name each file has, as a
  // listing shows it (no blanks, no 8.3 alias).
  pack::PackRecipe names;
  // Each used slot's name is completed and stored back as the build reaches it, so after
  // an error the slots not reached keep their names as they were.
  BuildPlan plan;
  plan.targets = ReachedTargets(tables);
  plan.requests = [&tables, &names](const MapName& target) -> std::optional<LevelRequest> {
    LevelSlot& slot = tables.slots.At(target);
    if (!slot.Used()) return std::nullopt;
    slot.fileName = TidyWadName(slot.fileName);
    LevelRequest request{SourcePath(slot, tables.currentDirectory), slot.Source()};
    const std::string name = request.path.substr(request.path.rfind('/') + 1);
    names.slots.push_back({target, {request.path, name}, request.source, std::nullopt});
    return request;
  };
  ProgressWindow progress(platform, names, tables.words);
  return WritePwad(outputPath, plan, progress, tables.outputDirectory);
}

// A slot file's pack: planned as the batch builder plans it, with the file's options, then
// written; a failure is said in the batch builder's words with the rest.
bool RunPackBuild(const PwadTables& tables, Platform& platform, BuildOutcome& outcome) {
  for (const MapName& target : tables.slots.UsedTargets()) {
    LevelSlot& slot = tables.slots.At(target);
    slot.fileName = TidyWadName(slot.fileName);
  }
  const pack::PackRecipe recipe = tables.packRecipe();
  std::vector<std::string> said;
  std::vector<std::string>& words = tables.words != nullptr ? *tables.words : said;
  DrawProgressWindow(platform.console);
  // Planning reads every source first, which can take a while: the window shows meanwhile.
  platform.display.Present();
  if (auto problem = pack::RecipeProblem(recipe)) {
    outcome = {WadErrorKind::kBadRecipe, "", *problem};
  } else if (auto foreign = ForeignOutput(recipe.output.path)) {
    outcome = *foreign;
  } else if (pack::PlanOutcome planned = pack::PlanPack(recipe, nullptr, pack::PlanUse::kWriteOnly);
             !planned.plan) {
    outcome = planned.failure;
  } else {
    const pack::PackPlan& plan = *planned.plan;
    // The warnings a plan leaves to the write go where the plan's would have gone.
    const auto warningsAt = static_cast<std::ptrdiff_t>(words.size());
    const auto sayWarnings = [&words, warningsAt](const std::vector<std::string>& warnings) {
      std::vector<std::string> said;
      for (const std::string& warning : warnings) said.push_back("warning: " + warning);
      words.insert(words.begin() + warningsAt, said.begin(), said.end());
    };
    if (!plan.slotWarningsLeftToWrite) sayWarnings(plan.warnings);
    for (const std::string& renamed : plan.renames) words.push_back(renamed);
    for (const std::string& missing : plan.missingResources)
      words.push_back(recipe.output.shown + ": " + missing);
    ProgressWindow progress(platform, recipe, &words);
    pack::PackWrite written =
        pack::WritePack(plan, recipe.output.path, progress, tables.outputDirectory);
    outcome = written.outcome;
    if (plan.slotWarningsLeftToWrite) sayWarnings(written.warnings);
    if (outcome.Ok() && written.unplanned) words.push_back("warning: " + *written.unplanned);
  }
  if (outcome.Ok() || outcome.error == WadErrorKind::kInterrupted) return true;
  if (outcome.error != WadErrorKind::kResourcesMissing)
    words.push_back(FailureWords(outcome, recipe));
  return false;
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
  bool said = false;  // the failure is among the words, for the page
  try {
    if (tables.packRecipe) {
      said = !RunPackBuild(tables, platform, outcome);
    } else {
      outcome = RunBuild(tables, platform);
    }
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
  if (said && tables.words != nullptr) {
    // The words say what failed, and the page that shows them takes the key.
    platform.bell.Beep();
    ShowWordsPage(platform, *tables.words);
    tables.words->clear();
  } else if (!outcome.Ok()) {
    ShowCompileFailure(platform, ErrorMessage(outcome.error));
  }
  return outcome.Ok();
}

}  // namespace cairnmill

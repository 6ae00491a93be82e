#include "cli/build_action.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/build_output.h"
#include "cli/cli_messages.h"
#include "cli/file_naming.h"
#include "cli/media_actions.h"
#include "cli/plan_report.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "platform/safe_text.h"
#include "platform/scratch_folder.h"
#include "platform/wad_files.h"
#include "wad/build_preview.h"
#include "wad/pack/output_checks.h"
#include "wad/pack/pack.h"

namespace cairnmill::cli {

namespace {

// What the build says besides its failure, each line after the program's name.
void Say(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::fprintf(stderr, "%s: %s\n", kProgram, SafeText(line).c_str());
  }
}

void SayWarnings(const std::vector<std::string>& warnings) {
  for (const std::string& warning : warnings) Say({"warning: " + warning});
}

// Shows the slot being built on a terminal; what the write says is said once it ends.
class ConsoleReport : public BuildObserver {
 public:
  ConsoleReport(bool progress, const DeferredInterrupts& interrupts)
      : progress_(progress), interrupts_(interrupts) {}
  ~ConsoleReport() override { ClearProgress(); }

  void SlotReached(const MapName& target) override {
    if (!progress_) return;
    std::fprintf(stderr, "\r%s: building %s", kProgram, target.Text().c_str());
    std::fflush(stderr);
    shown_ = true;
  }

  bool StopRequested() override { return interrupts_.Pending(); }
  // The terminal shows the slot being built, not the entries read.
  bool WatchesEntries() const override { return false; }

  void ClearProgress() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%-40s\r", "");
    shown_ = false;
  }

 private:
  bool progress_;
  const DeferredInterrupts& interrupts_;
  bool shown_ = false;
};

ExitStatus DryRun(const pack::PackPlan& plan, bool json) {
  BuildPreview preview;
  if (const std::optional<WadFailure> failure = pack::PreviewPack(plan, preview))
    return Failed(*failure, plan.recipe.Shown(failure->file));
  const std::string text = json ? PlanJson(plan.recipe, preview) : PlanText(plan.recipe, preview);
  std::fputs(text.c_str(), stdout);
  return ExitStatus::kSuccess;
}

// With the default names, an output of another case is never replaced: it is said.
void WarnOfCaseTwin(const pack::PackRecipe& recipe, const AutomationOptions& options) {
  if (options.dosNames || recipe.toStandardOutput) return;
  if (auto twin = CaseTwinOf(recipe.output.path)) {
    std::fprintf(stderr, "%s: warning: %s is left as it is; %s is a new file\n", kProgram,
                 QuotedName(*twin).c_str(), QuotedName(recipe.output.shown).c_str());
  }
}

struct Written {
  ExitStatus status = ExitStatus::kSuccess;
  std::unique_ptr<SourceFile> forStandardOutput;
};

// The build with everything it leaves behind: an interrupt stops it between copy blocks,
// and the temporary files and the scratch folder are gone before the signal ends the
// process. One that comes once the output has been committed, or later, is dropped: the
// build is done, and the exit status says so (for standard output, once it is sent).
// What the build says is said once the write ends, in the order the pack road gives it.
Written WriteOutputs(const pack::PackPlan& plan, const AutomationOptions& options) {
  const pack::PackRecipe& recipe = plan.recipe;
  const FatalSignalCleanup cleanup;
  DeferredInterrupts interrupts;
  BuildOutput output(recipe, options);
  if (auto failure = output.Prepare()) {
    Say(pack::SaidWithoutWrite(plan));
    return {Failed(*failure), {}};
  }
  std::vector<WadDirectoryEntry> directory;
  const std::optional<WadFailure> failure = [&] {
    ConsoleReport report(StandardErrorIsTerminal(), interrupts);
    pack::PackWrite written = pack::WritePack(plan, output.WritePath(), report, directory);
    report.ClearProgress();
    Say(written.said);
    return written.failure;
  }();
  if (failure) {
    // The scratch file that stands in for standard output is shown as "-".
    const bool scratch = failure->file == output.WritePath();
    return {Failed(*failure, scratch ? recipe.output.shown : recipe.Shown(failure->file)), {}};
  }
  if (auto unfinished = output.Finish()) return {Failed(*unfinished), {}};
  if (!recipe.toStandardOutput) interrupts.HoldUntilExit();
  return {ExitStatus::kSuccess, output.TakeBuiltFile()};
}

ExitStatus Write(const pack::PackPlan& plan, const AutomationOptions& options) {
  WarnOfCaseTwin(plan.recipe, options);
  const Written written = WriteOutputs(plan, options);
  if (written.status != ExitStatus::kSuccess || !written.forStandardOutput) return written.status;
  // Not held back: a reader that stops reading must not leave the program unstoppable.
  try {
    CopyToStandardOutput(*written.forStandardOutput);
  } catch (const WriteError& error) {
    return Refused(WadErrorKind::kCantWrite, std::string("standard output: ") + error.what());
  } catch (const ReadError& error) {
    return Refused(WadErrorKind::kCantRead, std::string("standard output: ") + error.what());
  }
  return ExitStatus::kSuccess;
}

// What the command line asks the pack to be; the slot files fill in the rest.
pack::RecipeRequest RequestOf(const CommandLine& line) {
  pack::RecipeRequest request;
  request.slots = line.slots;
  request.slotFiles = line.automation.slotFiles;
  request.output = line.output;
  request.toStandardOutput = line.output == kStandardOutputName;
  request.iwad = line.resources.iwad;
  request.settings = line.settings;
  request.imports = line.media.imports;
  request.preview = line.media.preview;
  return request;
}

}  // namespace

ExitStatus Build(const CommandLine& line) {
  const FileNaming naming{line.automation.dosNames, WorkingDirectory()};
  const pack::FileNamer namer = [&naming](const std::string& given, const std::string& folder) {
    return NameFile(naming, given, folder);
  };
  pack::RecipeOutcome gathered = pack::GatherRecipe(RequestOf(line), namer);
  if (!gathered.recipe) return Failed(*gathered.failure);
  pack::PackRecipe& recipe = *gathered.recipe;
  SettleSourceNames(recipe, naming);
  const pack::OutputsWritten written{line.automation.depfile, line.automation.force};
  if (auto refused = pack::CheckOutputs(recipe, written)) {
    // A file that is not a WAD or a make rule is kept, unless the user says otherwise.
    const char* hint = refused->kind == WadErrorKind::kCantWrite ? " (--force replaces it)" : "";
    return Refused(refused->kind, refused->reason + hint);
  }
  if (auto problem = pack::RecipeProblem(recipe)) return UsageFailure(*problem);
  const bool dryRun = line.automation.dryRun;
  const pack::PlanOutcome planned = [&recipe, dryRun] {
    TerminalProgress progress("importing ");
    return pack::PlanPack(recipe, &progress,
                          dryRun ? pack::PlanUse::kAnyUse : pack::PlanUse::kWriteOnly);
  }();
  if (!planned.plan) return Failed(*planned.failure, recipe.Shown(planned.failure->file));
  const pack::PackPlan& plan = *planned.plan;
  if (!plan.missingResources.empty()) {
    for (const std::string& missing : plan.missingResources) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, recipe.output.shown.c_str(), missing.c_str());
    }
    return ExitStatusOf(WadErrorKind::kResourcesMissing);
  }
  if (dryRun) SayWarnings(plan.warnings);
  ExitStatus status = dryRun ? DryRun(plan, line.automation.json) : Write(plan, line.automation);
  if (status == ExitStatus::kSuccess && !recipe.preview.empty()) status = WritePreview(plan);
  // A dry run's plan worked its warnings out itself; a write said this with the rest.
  if (dryRun && status == ExitStatus::kSuccess && plan.unplanned) SayWarnings({*plan.unplanned});
  return status;
}

}  // namespace cairnmill::cli

#include "cli/build_action.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/build_inputs.h"
#include "cli/build_output.h"
#include "cli/cli_messages.h"
#include "cli/media_build.h"
#include "cli/plan_report.h"
#include "cli/resource_build.h"
#include "cli/resource_report.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "platform/scratch_folder.h"
#include "platform/wad_files.h"
#include "wad/build_preview.h"
#include "wad/pwad_writer.h"

namespace cairnmill::cli {

namespace {

// Shows the slot being built on a terminal, and the warnings about levels.
class ConsoleReport : public BuildObserver {
 public:
  ConsoleReport(const std::map<std::string, std::string>& shownNames, bool progress,
                const DeferredInterrupts& interrupts)
      : shownNames_(shownNames), progress_(progress), interrupts_(interrupts) {}
  ~ConsoleReport() override { ClearProgress(); }

  void SlotReached(const MapName& target) override {
    if (!progress_) return;
    std::fprintf(stderr, "\r%s: building %s", kProgram, target.Text().c_str());
    std::fflush(stderr);
    shown_ = true;
  }

  void LevelDuplicated(const MapName& target, const LevelRequest& request, int copies) override {
    Warn(Shown(request.path) + " holds level " + request.source.Text() + " " +
         std::to_string(copies) + " times; the last, which engines play, goes into " +
         target.Text());
  }

  void LumpLeftOut(const MapName& target, const LevelRequest& request,
                   const LumpName& lump) override {
    Warn("level " + request.source.Text() + " of " + Shown(request.path) + " (for " +
         target.Text() + "): lump " + PrintableName(lump) + " is not carried");
  }

  bool StopRequested() override { return interrupts_.Pending(); }

  void ClearProgress() {
    if (!shown_) return;
    std::fprintf(stderr, "\r%-40s\r", "");
    shown_ = false;
  }

  std::string Shown(const std::string& path) const {
    const auto found = shownNames_.find(path);
    return found == shownNames_.end() ? path : found->second;
  }

 private:
  void Warn(const std::string& text) {
    ClearProgress();
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, text.c_str());
  }

  const std::map<std::string, std::string>& shownNames_;
  bool progress_;
  const DeferredInterrupts& interrupts_;
  bool shown_ = false;
};

// The slot warnings, and the UMAPINFO lump when asked for. A source that cannot be read
// fails the build itself, which reports it as for any build; should the build not fail,
// the failure is said as a warning.
std::optional<std::string> PlanUmapinfo(const std::vector<umapinfo::SlotSource>& slots,
                                        const UmapinfoOptions& options,
                                        const std::map<std::string, std::string>& shownNames,
                                        BuildPlan& plan) {
  const auto shown = [&shownNames](const std::string& path) {
    const auto found = shownNames.find(path);
    return found == shownNames.end() ? path : found->second;
  };
  try {
    if (const auto text = PlanAndWarn(slots, options.write, shown, *plan.sources))
      plan.extraLumps.push_back(ExtraLump{MakeLumpName("UMAPINFO"), {text->begin(), text->end()}});
    return std::nullopt;
  } catch (const WadError& error) {
    return shown(error.File()) + ": " + error.what() + "; no slot warnings and no UMAPINFO";
  }
}

// --with-resources and --strict: the plan gets the resource lumps and the rewritten map
// lumps, or the failure is printed and false returned.
bool AddResources(const CommandLine& line, const BuildInputs& inputs, const FileNaming& naming,
                  std::map<std::string, std::string>& shownNames, BuildPlan& plan,
                  std::map<std::string, std::string>& music) {
  const ResourceOptions& options = line.resources;
  if (!options.withResources && !options.strict) return true;
  std::string iwad;
  if (!options.iwad.empty()) {
    const NamedFile named = NameFile(naming, options.iwad);
    iwad = named.path;
    shownNames.emplace(iwad, named.shown);
  }
  const ShownName shown = [&shownNames](const std::string& path) {
    return ShownIn(shownNames, path);
  };
  try {
    if (!iwad.empty()) {
      ScanProgress quiet;
      RequireIwad(plan.sources->Open(iwad, quiet), shown(iwad));
    }
    ResourceStep step = PrepareResources(RequestsOf(inputs), options, iwad, shown, *plan.sources);
    for (const std::string& missing : step.missing) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, inputs.output.shown.c_str(), missing.c_str());
    }
    for (ExtraLump& lump : step.lumps) plan.extraLumps.push_back(std::move(lump));
    plan.rewrittenLumps = std::move(step.rewrittenLumps);
    music = std::move(step.music);
    return step.missing.empty();
  } catch (const std::runtime_error& failure) {
    ResourceFailure(failure, shownNames);
    return false;
  }
}

int DryRun(const BuildInputs& inputs, const BuildPlan& plan, bool json) {
  BuildPreview preview;
  ScanProgress quiet;
  // The output is looked at as the build looks at it first: an IWAD is never replaced.
  WadOutcome outcome =
      inputs.toStandardOutput ? WadOutcome{} : CheckReplaceableOutput(inputs.output.path);
  if (outcome.Ok()) outcome = PreviewPwad(plan, quiet, preview);
  if (!outcome.Ok()) return Failed(outcome, inputs.Shown(outcome.file));
  const std::string text = json ? PlanJson(inputs, preview) : PlanText(inputs, preview);
  std::fputs(text.c_str(), stdout);
  return kSuccess;
}

// With the default names, an output of another case is never replaced: it is said.
void WarnOfCaseTwin(const BuildInputs& inputs, const AutomationOptions& options) {
  if (options.dosNames || inputs.toStandardOutput) return;
  if (auto twin = CaseTwinOf(inputs.output.path)) {
    std::fprintf(stderr, "%s: warning: %s is left as it is; %s is a new file\n", kProgram,
                 twin->c_str(), inputs.output.shown.c_str());
  }
}

struct Written {
  int status = kSuccess;
  std::unique_ptr<SourceFile> forStandardOutput;
};

// The build with everything it leaves behind: an interrupt stops it between copy blocks,
// and the temporary files and the scratch folder are gone before the signal ends the
// process. One that comes once the output has been committed, or later, is dropped: the
// build is done, and the exit status says so (for standard output, once it is sent).
Written WriteOutputs(const BuildInputs& inputs, const BuildPlan& plan,
                     const AutomationOptions& options) {
  const FatalSignalCleanup cleanup;
  DeferredInterrupts interrupts;
  BuildOutput output(inputs, options);
  if (auto failure = output.Prepare()) return {Refused(failure->status, failure->message), {}};
  std::map<std::string, std::string> shownNames = inputs.ShownNames();
  shownNames[output.WritePath()] = inputs.output.shown;
  std::vector<WadDirectoryEntry> directory;
  const WadOutcome outcome = [&] {
    ConsoleReport report(shownNames, StandardErrorIsTerminal(), interrupts);
    return WritePwad(output.WritePath(), plan, report, directory);
  }();
  if (!outcome.Ok()) {
    const auto shown = shownNames.find(outcome.file);
    return {Failed(outcome, shown == shownNames.end() ? outcome.file : shown->second), {}};
  }
  if (auto failure = output.Finish()) return {Refused(failure->status, failure->message), {}};
  if (!inputs.toStandardOutput) interrupts.HoldUntilExit();
  return {kSuccess, output.TakeBuiltFile()};
}

int Write(const BuildInputs& inputs, const BuildPlan& plan, const AutomationOptions& options) {
  WarnOfCaseTwin(inputs, options);
  const Written written = WriteOutputs(inputs, plan, options);
  if (written.status != kSuccess || !written.forStandardOutput) return written.status;
  // Not held back: a reader that stops reading must not leave the program unstoppable.
  try {
    CopyToStandardOutput(*written.forStandardOutput);
  } catch (const std::runtime_error& error) {
    return Refused(kBuildFailed, std::string("standard output: ") + error.what());
  }
  return kSuccess;
}

// The UMAPINFO planner's view of the slots, each with its name from the slot file or
// the command line.
std::vector<umapinfo::SlotSource> SlotSourcesOf(const BuildInputs& inputs) {
  std::vector<umapinfo::SlotSource> sources;
  for (const BuildSlot& slot : inputs.slots) {
    sources.push_back({slot.target.Text(), slot.file.path, slot.source.Text(), slot.levelName});
  }
  return sources;
}

}  // namespace

int Build(const CommandLine& line, const UmapinfoOptions& options, const MediaOptions& media) {
  const FileNaming naming{line.automation.dosNames, WorkingDirectory()};
  InputsOutcome gathered = GatherInputs(line, naming);
  if (!gathered.inputs) return Refused(gathered.status, gathered.message);
  // The command line's imports come first, then the slot files' in their order.
  gathered.inputs->imports.insert(gathered.inputs->imports.begin(), media.imports.begin(),
                                  media.imports.end());
  gathered.inputs->preview = media.preview.value_or("");
  const BuildInputs& inputs = *gathered.inputs;
  std::vector<umapinfo::SlotSource> slotSources = SlotSourcesOf(inputs);
  std::vector<std::string> targets;
  for (const BuildSlot& slot : inputs.slots) targets.push_back(slot.target.Text());
  if (auto wrong = CheckUmapinfoTargets(options, targets)) return UsageFailure(*wrong);
  BuildPlan plan = PlanOf(inputs);
  // Every source is read once, for the plans and the writing alike; the resource work
  // looks lumps up anywhere in them.
  SourceTable sources(line.resources.withResources || line.resources.strict);
  plan.sources = &sources;
  std::map<std::string, std::string> shownNames = inputs.ShownNames();
  // The resources first: a track they carry is the one UMAPINFO names for its slot.
  std::map<std::string, std::string> music;
  if (!AddResources(line, inputs, naming, shownNames, plan, music)) return kBuildFailed;
  for (umapinfo::SlotSource& slot : slotSources) {
    if (const auto carried = music.find(slot.target); carried != music.end()) {
      slot.carriedMusic = carried->second;
    }
  }
  const auto unplanned = PlanUmapinfo(slotSources, options, shownNames, plan);
  const std::string iwad =
      line.resources.iwad.empty() ? "" : NameFile(naming, line.resources.iwad).path;
  if (!AddMedia(inputs, iwad, options.write, sources, plan)) return kBuildFailed;
  int status = line.automation.dryRun ? DryRun(inputs, plan, line.automation.json)
                                      : Write(inputs, plan, line.automation);
  if (status == kSuccess && media.preview &&
      !WritePreview(*media.preview, inputs, slotSources, options.write, iwad, sources))
    status = kBuildFailed;
  if (status == kSuccess && unplanned) {
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, unplanned->c_str());
  }
  return status;
}

}  // namespace cairnmill::cli

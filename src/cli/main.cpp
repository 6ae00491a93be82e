// cairnmill-build: the tool's PWAD builder for scripts and Makefiles. It writes byte for
// byte what "Save pWad..." writes for the same slots, through the same core.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/build_inputs.h"
#include "cli/build_output.h"
#include "cli/command_line.h"
#include "cli/plan_report.h"
#include "cli/umapinfo_options.h"
#include "platform/process_info.h"
#include "platform/scratch_folder.h"
#include "platform/wad_files.h"
#include "wad/build_preview.h"
#include "wad/pwad_writer.h"
#include "wad/wad_names.h"
#include "wad/wad_summary.h"

namespace cairnmill::cli {
namespace {

constexpr const char* kProgram = "cairnmill-build";
constexpr const char* kVersion = CAIRNMILL_VERSION;

constexpr int kSuccess = 0;
constexpr int kBuildFailed = 1;
constexpr int kUsageError = 2;

constexpr const char* kHelp =
    "Usage: cairnmill-build -o OUT SLOT...\n"
    "       cairnmill-build [-o OUT] --slots FILE [SLOT...]\n"
    "       cairnmill-build --list FILE [--json]\n"
    "\n"
    "Builds the patch WAD OUT from levels of other WAD files, as Cairnmill's\n"
    "\"Save pWad...\" does. Each SLOT fills one target level:\n"
    "  LEVEL=FILE          level LEVEL of FILE into slot LEVEL\n"
    "  LEVEL=FILE:SOURCE   level SOURCE of FILE into slot LEVEL\n"
    "  SLOT:\"NAME\"         the level's name for --umapinfo, when its source gives none\n"
    "A level is ExMy (x and y 1 to 9) or MAPxx (01 to 99), in either case; any\n"
    "level may go into any slot (E1M1=doom2.wad:MAP07). Slots are written episode\n"
    "by episode, mission by mission (E1M1 ... E9M9), then MAP01 up. Each level is\n"
    "taken whole, in any format (Doom, Hexen, UDMF) with its GL nodes; where FILE\n"
    "holds it twice, the last copy is taken, as engines do. A level not in FILE\n"
    "fails the build. \":SOURCE\" is read as a level only when it is a level name;\n"
    "a file whose name ends in one is given with its level (a.wad:E1M1:E1M1).\n"
    "Names are used as given; OUT replaces an earlier file only once it is\n"
    "complete; an IWAD is never replaced.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the PWAD to write; - sends it to standard output (never a\n"
    "                    terminal) once it is complete\n"
    "  --slots FILE, @FILE  read slots from FILE: one SLOT a line, blank lines and\n"
    "                    lines starting with # passed over, \"output = OUT\" for\n"
    "                    the PWAD (-o wins); names are taken from FILE's folder\n"
    "  --dry-run         print each slot's level, format, lumps and bytes and the\n"
    "                    size of OUT; write nothing\n"
    "  --json            with --list or --dry-run: the same facts as JSON\n"
    "  -M, --depfile DEP  after the build, write the make rule \"OUT: SOURCES...\"\n"
    "                    (slot files included) to DEP\n"
    "  --dos-names       names as Cairnmill takes them: \".WAD\" added to a name\n"
    "                    without \".\", found in any case or by its 8.3 alias\n"
    "  --list FILE       list every level FILE holds: format, lumps, bytes, GL\n"
    "                    nodes, and which copy of a name given twice is played\n"
    "  --umapinfo        write a UMAPINFO lump naming each level's name, music and\n"
    "                    next level in its new slot; with --list, show FILE's entries\n"
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 done, 1 the build failed (nothing written), 2 usage error.\n";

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

// The words of a failure, chosen by its kind; the reason adds the detail.
std::string Describe(const WadOutcome& outcome) {
  switch (outcome.error) {
    case WadErrorKind::kCantRead:
      return "cannot read: " + outcome.reason;
    case WadErrorKind::kDamaged:
      return "damaged WAD: " + outcome.reason;
    case WadErrorKind::kCantWrite:
      return "cannot write: " + outcome.reason;
    case WadErrorKind::kNotAWad:       // "not an IWAD or PWAD"
    case WadErrorKind::kLevelMissing:  // "no level MAP07 (for slot E1M1)"
    case WadErrorKind::kInterrupted:
    case WadErrorKind::kNone:
      break;
  }
  return outcome.reason;
}

// Prints a failed build's or listing's one line and gives the exit status.
int Failed(const WadOutcome& outcome, const std::string& shownFile) {
  std::fprintf(stderr, "%s: %s: %s\n", kProgram, shownFile.c_str(), Describe(outcome).c_str());
  return kBuildFailed;
}

// The slot warnings, and the UMAPINFO lump when asked for. A source that cannot be read
// fails the build itself, which reports it as for any build; should the build not fail,
// the failure is said as a warning.
std::optional<std::string> PlanUmapinfo(const std::vector<umapinfo::SlotSource>& slots,
                                        const UmapinfoOptions& options,
                                        const std::map<std::string, std::string>& shownNames,
                                        std::vector<ExtraLump>& lumps) {
  const auto shown = [&shownNames](const std::string& path) {
    const auto found = shownNames.find(path);
    return found == shownNames.end() ? path : found->second;
  };
  try {
    if (const auto text = PlanAndWarn(slots, options.write, shown))
      lumps.push_back(ExtraLump{MakeLumpName("UMAPINFO"), {text->begin(), text->end()}});
    return std::nullopt;
  } catch (const WadError& error) {
    return shown(error.File()) + ": " + error.what() + "; no slot warnings and no UMAPINFO";
  }
}

int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, message.c_str(), kProgram);
  return kUsageError;
}

// Prints a failure that is not about one source, and gives its exit status.
int Refused(int status, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, message.c_str());
  return status;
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

// The build with everything it leaves behind: an interrupt stops it between lumps, and
// the temporary files and the scratch folder are gone before the signal ends the process.
Written WriteOutputs(const BuildInputs& inputs, const BuildPlan& plan,
                     const AutomationOptions& options) {
  const DeferredInterrupts interrupts;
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

int Build(const CommandLine& line, const UmapinfoOptions& options) {
  const FileNaming naming{line.automation.dosNames, WorkingDirectory()};
  const InputsOutcome gathered = GatherInputs(line, naming);
  if (!gathered.inputs) return Refused(gathered.status, gathered.message);
  const BuildInputs& inputs = *gathered.inputs;
  const std::vector<umapinfo::SlotSource> sources = SlotSourcesOf(inputs);
  std::vector<std::string> targets;
  for (const BuildSlot& slot : inputs.slots) targets.push_back(slot.target.Text());
  if (auto wrong = CheckUmapinfoTargets(options, targets)) return UsageFailure(*wrong);
  BuildPlan plan = PlanOf(inputs);
  const auto unplanned = PlanUmapinfo(sources, options, inputs.ShownNames(), plan.extraLumps);
  const int status = line.automation.dryRun ? DryRun(inputs, plan, line.automation.json)
                                            : Write(inputs, plan, line.automation);
  if (status == kSuccess && unplanned) {
    std::fprintf(stderr, "%s: warning: %s\n", kProgram, unplanned->c_str());
  }
  return status;
}

// "GL nodes" and which copy of a name it is, when there is anything to say.
std::string LevelNotes(const LevelSummary& level) {
  std::string notes = level.glNodes ? "  GL nodes" : "";
  if (level.copies > 1) {
    notes += "  copy " + std::to_string(level.copy) + " of " + std::to_string(level.copies) +
             (level.copy == level.copies ? ", the one played" : ", not played");
  }
  return notes;
}

// What --list adds under the levels, or a failure already printed.
std::optional<ListExtras> ListingExtras(const std::string& path, const std::string& shown,
                                        const WadSummary& summary, bool withUmapinfo) {
  std::vector<std::string> names;
  for (const LevelSummary& level : summary.levels) names.push_back(level.map.Text());
  try {
    ListExtras extras = UmapinfoListing(path, names, withUmapinfo);
    if (!extras.error) return extras;
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, shown.c_str(), extras.error->c_str());
  } catch (const WadError& error) {
    Failed(WadOutcome::Of(error), shown);
  }
  return std::nullopt;
}

int List(const CommandLine& line, bool withUmapinfo) {
  const FileNaming naming{line.automation.dosNames, WorkingDirectory()};
  const NamedFile file = NameFile(naming, line.listFile);
  const std::string& path = file.path;
  const std::string& shown = file.shown;
  WadSummary summary;
  const WadOutcome outcome = SummariseWad(file.path, summary);
  if (!outcome.Ok()) return Failed(outcome, shown);
  const std::optional<ListExtras> extras = ListingExtras(path, shown, summary, withUmapinfo);
  if (!extras) return kBuildFailed;
  if (line.automation.json) {
    std::fputs(ListingJson(shown, summary, extras->underLevel, extras->after).c_str(), stdout);
    return kSuccess;
  }
  std::printf("%s: %s, %d lumps, %zu levels\n", shown.c_str(), summary.iwad ? "IWAD" : "PWAD",
              summary.lumpCount, summary.levels.size());
  for (const LevelSummary& level : summary.levels) {
    std::printf("%-5s %-5s %6lld lumps %12lld bytes%s\n", level.map.Text().c_str(),
                FormatName(level.format), static_cast<long long>(level.lumpCount),
                static_cast<long long>(level.dataSize), LevelNotes(level).c_str());
    // A name the file holds twice has its notes under the copy that is played.
    if (level.copy != level.copies) continue;
    for (const std::string& extra : extras->underLevel.at(level.map.Text()))
      std::printf("  %s\n", extra.c_str());
  }
  for (const std::string& extra : extras->after) std::printf("%s\n", extra.c_str());
  return kSuccess;
}

// What went to standard output must have arrived (a full disk, a closed pipe): a listing
// cut short is a failure, not a success.
int CheckedOutput(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
  return kBuildFailed;
}

int Actions(const std::vector<std::string>& arguments) {
  const UmapinfoArguments umapinfo = ExtractUmapinfoOptions(arguments);
  if (umapinfo.error) return UsageFailure(*umapinfo.error);
  const ParseResult parsed = ParseCommandLine(umapinfo.rest);
  if (!parsed.commandLine) return UsageFailure(parsed.error.message);
  const CommandLine& line = *parsed.commandLine;
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(kHelp, stdout);
      return kSuccess;
    case CommandLine::Action::kVersion:
      std::printf("%s %s\n", kProgram, kVersion);
      return kSuccess;
    case CommandLine::Action::kList:
      return List(line, umapinfo.options.write);
    case CommandLine::Action::kBuild:
      break;
  }
  return Build(line, umapinfo.options);
}

int Run(const std::vector<std::string>& arguments) {
  return CheckedOutput(Actions(arguments));
}

}  // namespace
}  // namespace cairnmill::cli

int main(int argc, char** argv) {
  return cairnmill::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
}

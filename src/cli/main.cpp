// cairnmill-build: the tool's PWAD builder for scripts and Makefiles. It writes byte for
// byte what "Save pWad..." writes for the same slots, through the same core.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/resource_build.h"
#include "cli/resource_report.h"
#include "cli/umapinfo_options.h"
#include "platform/dos_names.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "platform/wad_files.h"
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
    "       cairnmill-build --list FILE\n"
    "       cairnmill-build --check --iwad IWAD FILE\n"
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
    "A name whose last part holds no \".\" gets \".WAD\". OUT replaces an earlier\n"
    "file only once it is complete; an IWAD is never replaced.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the PWAD to write\n"
    "  --list FILE       list every level FILE holds: format, lumps, bytes, GL\n"
    "                    nodes, and which copy of a name given twice is played,\n"
    "                    and the textures and flats each uses (and how many are its own)\n"
    "  --umapinfo        write a UMAPINFO lump naming each level's name, music and\n"
    "                    next level in its new slot; with --list, show FILE's entries\n";

constexpr const char* kHelpEnd =
    "  -h, --help        show this help\n"
    "  --version         show the version\n"
    "\n"
    "Exit status: 0 done, 1 the build failed (nothing written), 2 usage error,\n"
    "128+N ended by signal N before the output was committed (nothing written).\n";

// The file a name on the command line means: the path itself when it exists, otherwise
// the file DOS would find for it (another case, an 8.3 alias), so "doom" finds doom.wad.
std::string ResolveArgument(const std::string& name, const std::string& workingDirectory) {
  const std::string path = TidyWadPath(name);
  if (PathExists(path) || path.find(' ') != std::string::npos) return path;
  // A working directory that is gone has no entries to match; resolving against another
  // directory would read or replace a file the user did not name.
  if (workingDirectory.empty()) return path;
  const std::string resolved = ResolveDosPath(workingDirectory, path);
  return PathExists(resolved) ? resolved : path;
}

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
    case WadErrorKind::kOutOfMemory:   // "out of memory"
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

// A failure of the resources step or of a check, printed; gives the exit status.
int ResourceFailure(const std::exception& failure,
                    const std::map<std::string, std::string>& shown) {
  if (const auto* error = dynamic_cast<const WadError*>(&failure)) {
    const auto found = shown.find(error->File());
    return Failed(WadOutcome::Of(*error), found == shown.end() ? error->File() : found->second);
  }
  std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
  return kBuildFailed;
}

// --with-resources and --strict: the plan gets the resource lumps and the rewritten map
// lumps, or the failure is printed and false returned.
bool AddResources(const CommandLine& line, const std::map<MapName, LevelRequest>& requests,
                  std::map<std::string, std::string>& shownNames, const std::string& cwd,
                  BuildPlan& plan, std::map<std::string, std::string>& music) {
  const ResourceOptions& options = line.resources;
  if (!options.withResources && !options.strict) return true;
  const std::string iwad = options.iwad.empty() ? "" : ResolveArgument(options.iwad, cwd);
  if (!iwad.empty()) shownNames.emplace(iwad, TidyWadPath(options.iwad));
  const ShownName shown = [&shownNames](const std::string& path) {
    const auto found = shownNames.find(path);
    return found == shownNames.end() ? path : found->second;
  };
  try {
    if (!iwad.empty()) RequireIwad(iwad, shown(iwad));
    ResourceStep step = PrepareResources(requests, options, iwad, shown);
    for (const std::string& missing : step.missing) {
      std::fprintf(stderr, "%s: %s: %s\n", kProgram, TidyWadPath(line.output).c_str(),
                   missing.c_str());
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

int Check(const CommandLine& line) {
  const std::string cwd = WorkingDirectory();
  const std::string path = ResolveArgument(line.checkFile, cwd);
  const std::string iwad = ResolveArgument(line.resources.iwad, cwd);
  const std::map<std::string, std::string> shown{{path, TidyWadPath(line.checkFile)},
                                                 {iwad, TidyWadPath(line.resources.iwad)}};
  try {
    return CheckPack(path, shown.at(path), iwad, shown.at(iwad));
  } catch (const std::runtime_error& failure) {
    return ResourceFailure(failure, shown);
  }
}

int Build(const CommandLine& line, const UmapinfoOptions& options) {
  const std::string cwd = WorkingDirectory();
  const std::string output = ResolveArgument(line.output, cwd);
  // In the order they are written: a map keeps its names sorted.
  std::map<MapName, LevelRequest> requests;
  // Messages name files as the user wrote them (completed with ".WAD").
  std::map<std::string, std::string> shownNames{{output, TidyWadPath(line.output)}};
  std::vector<umapinfo::SlotSource> slotSources;
  for (const SlotArgument& slot : line.slots) {
    const std::string path = ResolveArgument(slot.file, cwd);
    shownNames.emplace(path, TidyWadPath(slot.file));
    requests.insert_or_assign(slot.target, LevelRequest{path, slot.source});
    const auto name = options.names.find(slot.target.Text());
    slotSources.push_back(
        {slot.target.Text(), path, slot.source.Text(),
         name == options.names.end() ? std::nullopt : std::optional<std::string>(name->second)});
  }
  BuildPlan plan;
  // The resources first: a track they carry is the one UMAPINFO names for its slot.
  std::map<std::string, std::string> music;
  if (!AddResources(line, requests, shownNames, cwd, plan, music)) return kBuildFailed;
  for (umapinfo::SlotSource& slot : slotSources) {
    if (const auto carried = music.find(slot.target); carried != music.end()) {
      slot.carriedMusic = carried->second;
    }
  }
  const auto unplanned = PlanUmapinfo(slotSources, options, shownNames, plan.extraLumps);
  for (const auto& [target, request] : requests) plan.targets.push_back(target);
  plan.requests = [&requests](const MapName& target) -> std::optional<LevelRequest> {
    return requests.at(target);
  };
  plan.missingLevelFails = true;
  std::vector<WadDirectoryEntry> directory;
  const WadOutcome outcome = [&] {
    // An interrupt stops the build between copy blocks; the temporary file is gone before
    // the signal ends the process. One that comes once the output has been committed,
    // or later, is dropped: the build is done, and the exit status says so.
    const FatalSignalCleanup cleanup;
    DeferredInterrupts interrupts;
    ConsoleReport report(shownNames, StandardErrorIsTerminal(), interrupts);
    WadOutcome result = WritePwad(output, plan, report, directory);
    if (result.Ok()) interrupts.HoldUntilExit();
    return result;
  }();
  if (outcome.Ok()) {
    if (unplanned) std::fprintf(stderr, "%s: warning: %s\n", kProgram, unplanned->c_str());
    return kSuccess;
  }
  const auto shown = shownNames.find(outcome.file);
  return Failed(outcome, shown == shownNames.end() ? outcome.file : shown->second);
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

// The resource columns of --list; a texture table that cannot be read is said once, and
// the levels are listed without them.
std::vector<std::string> ListedResources(const std::string& path, const std::string& shown) {
  try {
    return ResourceColumns(path);
  } catch (const std::runtime_error& failure) {
    std::fprintf(stderr, "%s: %s: warning: resources not counted: %s\n", kProgram, shown.c_str(),
                 failure.what());
    return {};
  }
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
  const std::string path = ResolveArgument(line.listFile, WorkingDirectory());
  const std::string shown = TidyWadPath(line.listFile);
  WadSummary summary;
  const WadOutcome outcome = SummariseWad(path, summary);
  if (!outcome.Ok()) return Failed(outcome, shown);
  const std::optional<ListExtras> extras = ListingExtras(path, shown, summary, withUmapinfo);
  if (!extras) return kBuildFailed;
  const std::vector<std::string> resources = ListedResources(path, shown);
  std::printf("%s: %s, %d lumps, %zu levels\n", shown.c_str(), summary.iwad ? "IWAD" : "PWAD",
              summary.lumpCount, summary.levels.size());
  for (size_t i = 0; i < summary.levels.size(); ++i) {
    const LevelSummary& level = summary.levels[i];
    std::printf("%-5s %-5s %6lld lumps %12lld bytes%s%s\n", level.map.Text().c_str(),
                FormatName(level.format), static_cast<long long>(level.lumpCount),
                static_cast<long long>(level.dataSize), LevelNotes(level).c_str(),
                i < resources.size() ? resources[i].c_str() : "");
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

int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, message.c_str(), kProgram);
  return kUsageError;
}

int Actions(const std::vector<std::string>& arguments) {
  const UmapinfoArguments umapinfo = ExtractUmapinfoOptions(arguments);
  if (umapinfo.error) return UsageFailure(*umapinfo.error);
  const ParseResult parsed = ParseCommandLine(umapinfo.rest);
  if (!parsed.commandLine) return UsageFailure(parsed.error.message);
  const CommandLine& line = *parsed.commandLine;
  std::vector<std::string> targets;
  for (const SlotArgument& slot : line.slots) targets.push_back(slot.target.Text());
  if (auto wrong = CheckUmapinfoTargets(umapinfo.options, targets)) return UsageFailure(*wrong);
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(kHelp, stdout);
      std::fputs(kResourceHelp, stdout);
      std::fputs(kHelpEnd, stdout);
      return kSuccess;
    case CommandLine::Action::kVersion:
      std::printf("%s %s\n", kProgram, kVersion);
      return kSuccess;
    case CommandLine::Action::kList:
      return List(line, umapinfo.options.write);
    case CommandLine::Action::kCheck:
      return Check(line);
    case CommandLine::Action::kBuild:
      break;
  }
  return Build(line, umapinfo.options);
}

int Run(const std::vector<std::string>& arguments) {
  return CheckedOutput(Actions(arguments));
}

// Memory that runs out anywhere ends the program at once as a failed build: the
// unfinished output goes (a named temporary file here; a nameless one with the process)
// and nothing at OUT has changed. No unwinding, so no memory is needed for it either.
[[noreturn]] void OutOfMemory() {
  RemoveNotedTemporaryFile();
  constexpr char kMessage[] = "cairnmill-build: out of memory\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(kBuildFailed);
}

}  // namespace
}  // namespace cairnmill::cli

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) makes the write fail, reported as any failed write.
  cairnmill::IgnoreFileSizeLimitSignal();
  std::set_new_handler(cairnmill::cli::OutOfMemory);
  return cairnmill::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
}

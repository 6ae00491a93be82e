// cairnmill-build: the tool's PWAD builder for scripts and Makefiles. It writes byte for
// byte what "Save pWad..." writes for the same slots, through the same core.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "platform/dos_names.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "platform/wad_files.h"
#include "wad/pwad_writer.h"
#include "wad/source_wad.h"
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
    "\n"
    "Builds the patch WAD OUT from levels of other WAD files, as Cairnmill's\n"
    "\"Save pWad...\" does. Each SLOT fills one target level:\n"
    "  ExMy=FILE        level ExMy of FILE into slot ExMy\n"
    "  ExMy=FILE:EaMb   level EaMb of FILE into slot ExMy\n"
    "Slots E1M1 to E3M9 are written in that order. A name whose last part holds no\n"
    "\".\" gets \".WAD\". OUT replaces an earlier file only once it is complete; an\n"
    "IWAD is never replaced.\n"
    "\n"
    "Options:\n"
    "  -o, --output OUT  the PWAD to write\n"
    "  --list FILE       list the levels FILE holds, with their lumps and bytes\n"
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

// Shows the slot being built on a terminal, and the warnings for levels not found.
class ConsoleReport : public BuildObserver {
 public:
  ConsoleReport(const std::map<std::string, std::string>& shownNames,
                const std::map<std::pair<int, int>, LevelRequest>& requests, bool progress,
                const DeferredInterrupts& interrupts)
      : shownNames_(shownNames),
        requests_(requests),
        progress_(progress),
        interrupts_(interrupts) {}
  ~ConsoleReport() override { ClearProgress(); }

  void SlotReached(int episode, int mission) override {
    if (!progress_ || !requests_.contains({episode, mission})) return;
    std::fprintf(stderr, "\r%s: building %s", kProgram, LevelName(episode, mission).c_str());
    std::fflush(stderr);
    shown_ = true;
  }

  void LevelMissing(int episode, int mission, const LevelRequest& request) override {
    ClearProgress();
    std::fprintf(stderr, "%s: warning: %s has no level %s; slot %s left out\n", kProgram,
                 Shown(request.path).c_str(),
                 LevelName(request.sourceEpisode, request.sourceMission).c_str(),
                 LevelName(episode, mission).c_str());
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
  const std::map<std::string, std::string>& shownNames_;
  const std::map<std::pair<int, int>, LevelRequest>& requests_;
  bool progress_;
  const DeferredInterrupts& interrupts_;
  bool shown_ = false;
};

std::string Describe(const BuildOutcome& outcome) {
  switch (outcome.error) {
    case BuildError::kNotAWad:
      return outcome.reason == "not an IWAD or PWAD" ? outcome.reason
                                                     : "cannot read: " + outcome.reason;
    case BuildError::kDamaged:
      return "damaged WAD: " + outcome.reason;
    case BuildError::kCantWrite:
      return "cannot write: " + outcome.reason;
    case BuildError::kOutOfMemory:
    case BuildError::kInterrupted:
    case BuildError::kNone:
      break;
  }
  return outcome.reason;
}

int Build(const CommandLine& line) {
  const std::string cwd = WorkingDirectory();
  const std::string output = ResolveArgument(line.output, cwd);
  std::map<std::pair<int, int>, LevelRequest> requests;
  // Messages name files as the user wrote them (completed with ".WAD").
  std::map<std::string, std::string> shownNames{{output, TidyWadPath(line.output)}};
  for (const SlotArgument& slot : line.slots) {
    const std::string path = ResolveArgument(slot.file, cwd);
    shownNames.emplace(path, TidyWadPath(slot.file));
    requests[{slot.targetEpisode, slot.targetMission}] =
        LevelRequest{path, slot.sourceEpisode, slot.sourceMission};
  }
  const SlotRequests lookup = [&requests](int e, int m) -> std::optional<LevelRequest> {
    const auto found = requests.find({e, m});
    if (found == requests.end()) return std::nullopt;
    return found->second;
  };
  std::vector<WadDirectoryEntry> directory;
  const BuildOutcome outcome = [&] {
    // An interrupt stops the build between copy blocks; the temporary file is gone before
    // the signal ends the process. One that comes once the output has been committed
    // is dropped: the build is done, and its status says so.
    const FatalSignalCleanup cleanup;
    DeferredInterrupts interrupts;
    ConsoleReport report(shownNames, requests, StandardErrorIsTerminal(), interrupts);
    BuildOutcome result = WritePwad(output, lookup, report, directory);
    if (result.Ok()) interrupts.DiscardPending();
    return result;
  }();
  if (outcome.Ok()) return kSuccess;
  const auto shown = shownNames.find(outcome.file);
  std::fprintf(stderr, "%s: %s: %s\n", kProgram,
               (shown == shownNames.end() ? outcome.file : shown->second).c_str(),
               Describe(outcome).c_str());
  return kBuildFailed;
}

int List(const CommandLine& line) {
  const std::string path = ResolveArgument(line.listFile, WorkingDirectory());
  try {
    const WadSummary summary = SummariseWad(path);
    std::printf("%s: %s, %d lumps, %zu levels\n", TidyWadPath(line.listFile).c_str(),
                summary.iwad ? "IWAD" : "PWAD", summary.lumpCount, summary.levels.size());
    for (const LevelSummary& level : summary.levels) {
      std::printf("%s %6lld lumps %12lld bytes\n",
                  LevelName(level.level.episode, level.level.mission).c_str(),
                  static_cast<long long>(level.lumpCount), static_cast<long long>(level.dataSize));
    }
    return kSuccess;
  } catch (const SourceFailure& failure) {
    const bool notAWad = failure.kind == SourceFailure::Kind::kNotAWad;
    std::fprintf(stderr, "%s: %s: %s%s\n", kProgram, TidyWadPath(line.listFile).c_str(),
                 notAWad ? "" : "damaged WAD: ", failure.reason.c_str());
    return kBuildFailed;
  }
}

// What went to standard output must have arrived (a full disk, a closed pipe): a listing
// cut short is a failure, not a success.
int CheckedOutput(int status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
  return kBuildFailed;
}

int Actions(const std::vector<std::string>& arguments) {
  const ParseResult parsed = ParseCommandLine(arguments);
  if (!parsed.commandLine) {
    std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, parsed.error.message.c_str(),
                 kProgram);
    return kUsageError;
  }
  const CommandLine& line = *parsed.commandLine;
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(kHelp, stdout);
      return kSuccess;
    case CommandLine::Action::kVersion:
      std::printf("%s %s\n", kProgram, kVersion);
      return kSuccess;
    case CommandLine::Action::kList:
      return List(line);
    case CommandLine::Action::kBuild:
      break;
  }
  return Build(line);
}

int Run(const std::vector<std::string>& arguments) {
  try {
    return CheckedOutput(Actions(arguments));
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", kProgram);
    return kBuildFailed;
  }
}

}  // namespace
}  // namespace cairnmill::cli

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) makes the write fail, reported as any failed write.
  cairnmill::IgnoreFileSizeLimitSignal();
  return cairnmill::cli::Run(std::vector<std::string>(argv + 1, argv + argc));
}

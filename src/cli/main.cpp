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

#include "cli/build_action.h"
#include "cli/cli_messages.h"
#include "cli/command_line.h"
#include "cli/file_naming.h"
#include "cli/media_build.h"
#include "cli/media_options.h"
#include "cli/plan_report.h"
#include "cli/resource_report.h"
#include "cli/umapinfo_options.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "wad/wad_summary.h"

namespace cairnmill::cli {
namespace {

constexpr const char* kVersion = CAIRNMILL_VERSION;

constexpr const char* kHelp =
    "Usage: cairnmill-build -o OUT SLOT...\n"
    "       cairnmill-build [-o OUT] --slots FILE [SLOT...]\n"
    "       cairnmill-build --list FILE [--json]\n"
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
  const NamedFile file = NameFile({line.automation.dosNames, WorkingDirectory()}, line.listFile);
  const std::string& path = file.path;
  const std::string& shown = file.shown;
  WadSummary summary;
  const WadOutcome outcome = SummariseWad(path, summary);
  if (!outcome.Ok()) return Failed(outcome, shown);
  const std::optional<ListExtras> extras = ListingExtras(path, shown, summary, withUmapinfo);
  if (!extras) return kBuildFailed;
  const std::vector<std::string> resources = ListedResources(path, shown);
  if (line.automation.json) {
    std::fputs(ListingJson(shown, summary, extras->underLevel, extras->after, resources).c_str(),
               stdout);
    return kSuccess;
  }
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

int Check(const CommandLine& line) {
  const FileNaming naming{line.automation.dosNames, WorkingDirectory()};
  const NamedFile pack = NameFile(naming, line.checkFile);
  const NamedFile iwad = NameFile(naming, line.resources.iwad);
  const std::map<std::string, std::string> shown{{pack.path, pack.shown}, {iwad.path, iwad.shown}};
  try {
    return CheckPack(pack.path, pack.shown, iwad.path, iwad.shown);
  } catch (const std::runtime_error& failure) {
    return ResourceFailure(failure, shown);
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
  const UmapinfoArguments umapinfo = ExtractUmapinfoOptions(arguments);
  if (umapinfo.error) return UsageFailure(*umapinfo.error);
  const MediaArguments media = ExtractMediaOptions(umapinfo.rest);
  if (media.error) return UsageFailure(*media.error);
  if (media.options.extractDir) return Extract(*media.options.extractDir, media.rest);
  const ParseResult parsed = ParseCommandLine(media.rest);
  if (!parsed.commandLine) return UsageFailure(parsed.error.message);
  const CommandLine& line = *parsed.commandLine;
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(kHelp, stdout);
      std::fputs(kResourceHelp, stdout);
      std::fputs(kMediaHelp, stdout);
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
  return Build(line, umapinfo.options, media.options);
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

// cairnmill-build: the tool's PWAD builder for scripts and Makefiles. It writes byte for
// byte what "Save pWad..." writes for the same slots, through the same core.
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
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
#include "cli/json_writer.h"
#include "cli/media_actions.h"
#include "cli/plan_report.h"
#include "platform/fatal_signals.h"
#include "platform/process_info.h"
#include "platform/safe_text.h"
#include "wad/pack/wad_report.h"
#include "wad/wad_summary.h"

namespace cairnmill::cli {
namespace {

constexpr const char* kVersion = CAIRNMILL_VERSION;

// Appends the printf-style text to `out`.
[[gnu::format(printf, 2, 3)]] void Appendf(std::string& out, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  va_list again;
  va_copy(again, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, arguments);
  va_end(arguments);
  if (length > 0) {
    const size_t at = out.size();
    out.resize(at + static_cast<size_t>(length) + 1);
    std::vsnprintf(out.data() + at, static_cast<size_t>(length) + 1, format, again);
    out.resize(at + static_cast<size_t>(length));
  }
  va_end(again);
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
std::vector<pack::LevelResources> ListedResources(const std::string& path,
                                                  const std::string& shown) {
  try {
    return pack::ResourceCounts(path);
  } catch (const WadError& failure) {
    std::fprintf(stderr, "%s: %s: warning: resources not counted: %s\n", kProgram,
                 QuotedName(shown).c_str(), SafeText(failure.what()).c_str());
    return {};
  }
}

// The compatibility level each level needs; a level that cannot be read is said once, and
// the levels are listed without it.
std::vector<pack::LevelCompatibility> ListedCompatibility(const std::string& path,
                                                          const std::string& shown) {
  try {
    return pack::CompatibilityOf(path);
  } catch (const WadError& failure) {
    std::fprintf(stderr, "%s: %s: warning: compatibility levels not worked out: %s\n", kProgram,
                 QuotedName(shown).c_str(), SafeText(failure.what()).c_str());
    return {};
  }
}

// What --list adds under the levels, or a failure already printed.
std::optional<pack::ListExtras> ListingExtras(const std::string& shown, const WadSummary& summary,
                                              bool withUmapinfo) {
  std::vector<std::string> names;
  for (const LevelSummary& level : summary.levels) names.push_back(level.map.Text());
  try {
    pack::ListExtras extras = pack::UmapinfoListing(*summary.source, names, withUmapinfo);
    if (!extras.error) return extras;
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, QuotedName(shown).c_str(),
                 SafeText(*extras.error).c_str());
  } catch (const WadError& error) {
    Failed(WadFailure::Of(error), shown);
  }
  return std::nullopt;
}

// One file of --list, as text in `listing` or as its JSON object in `json`; false when it
// failed (the failure printed).
bool ListOne(const std::string& given, const CommandLine& line, std::vector<std::string>& json,
             std::string& listing) {
  const NamedFile file = NameFile({line.automation.dosNames, WorkingDirectory()}, given);
  const std::string& path = file.path;
  const std::string& shown = file.shown;
  WadSummary summary;
  if (const std::optional<WadFailure> failure = SummariseWad(path, summary)) {
    Failed(*failure, shown);
    return false;
  }
  // --end-after-last is about the lump too: with --list, it shows the entries as --umapinfo does.
  const PackSettings settings = Taken(line.settings);
  const std::optional<pack::ListExtras> extras =
      ListingExtras(shown, summary, settings.umapinfo || settings.endAfterLast);
  if (!extras) return false;
  const std::vector<pack::LevelResources> resources = ListedResources(path, shown);
  const std::vector<pack::LevelCompatibility> compatibility = ListedCompatibility(path, shown);
  if (line.automation.json) {
    json.push_back(ListingJson(shown, summary, *extras, resources, compatibility));
    return true;
  }
  Appendf(listing, "%s: %s, %s, %s\n", QuotedName(shown).c_str(), summary.iwad ? "IWAD" : "PWAD",
          Counted(summary.lumpCount, "lump").c_str(),
          Counted(summary.levels.size(), "level").c_str());
  for (size_t i = 0; i < summary.levels.size(); ++i) {
    const LevelSummary& level = summary.levels[i];
    Appendf(listing, "%-5s %-5s %6lld %-5s %12lld bytes%s%s\n", level.map.Text().c_str(),
            FormatName(level.format), static_cast<long long>(level.lumpCount),
            LumpWord(level.lumpCount), static_cast<long long>(level.dataSize),
            LevelNotes(level).c_str(),
            i < resources.size() ? SafeText(resources[i].Column()).c_str() : "");
    // A name the file holds twice has its notes under the copy that is played.
    if (level.copy != level.copies) continue;
    if (i < compatibility.size())
      listing += "  complevel: " + SafeText(compatibility[i].Text()) + "\n";
    for (const std::string& extra : extras->underLevel.at(level.map.Text()))
      listing += "  " + SafeText(extra) + "\n";
  }
  for (const std::string& extra : extras->after) listing += SafeText(extra) + "\n";
  return true;
}

// Each file in turn, a blank line between their listings; one that fails is said and the
// rest are still listed. JSON: one file's object, or an array of them for several.
ExitStatus List(const CommandLine& line) {
  std::vector<std::string> json;
  bool allListed = true;
  bool anyListed = false;  // a blank line goes between two listings, none before the first
  for (const std::string& file : line.listFiles) {
    std::string listing;
    const bool listed = ListOne(file, line, json, listing);
    allListed = listed && allListed;
    if (!listed || line.automation.json) continue;
    if (anyListed) std::fputs("\n", stdout);
    std::fputs(listing.c_str(), stdout);
    anyListed = true;
  }
  if (line.automation.json && line.listFiles.size() == 1 && json.size() == 1) {
    std::fputs((json.front() + "\n").c_str(), stdout);
  } else if (line.automation.json) {
    std::fputs((JsonArray(json) + "\n").c_str(), stdout);
  }
  return allListed ? ExitStatus::kSuccess : ExitStatus::kFailure;
}

ExitStatus Check(const CommandLine& line) {
  const FileNaming naming{line.automation.dosNames, WorkingDirectory()};
  const NamedFile checked = NameFile(naming, line.checkFile);
  const NamedFile iwad = NameFile(naming, line.resources.iwad);
  const std::map<std::string, std::string> shown{{checked.path, checked.shown},
                                                 {iwad.path, iwad.shown}};
  try {
    const auto lacking = [&checked](const std::string& text) {
      std::printf("%s: %s\n", checked.shown.c_str(), text.c_str());
    };
    const pack::PackCheck check =
        pack::CheckPack(checked.path, iwad.path, iwad.shown, line.resources.vanilla, lacking);
    for (const std::string& problem : check.packProblems) lacking(problem);
    for (const std::string& level : check.compatibility) lacking(level);
    // The pack's own problems (its UMAPINFO, its limits) fail the check as a level's do.
    std::string summary = checked.shown + ": " + Counted(check.levelsChecked, "level") +
                          " checked against " + iwad.shown + ", " +
                          std::to_string(check.lackingLevels) + " lacking";
    if (!check.packProblems.empty())
      summary += ", " + Counted(check.packProblems.size(), "problem") + " of the pack";
    summary += "; complevel " + check.complevel;
    std::printf("%s\n", summary.c_str());
    return check.Clean() ? ExitStatus::kSuccess : ExitStatus::kFailure;
  } catch (...) {
    return FailedInFlight(shown);
  }
}

// What went to standard output must have arrived (a full disk, a closed pipe): a listing
// cut short is a failure, not a success.
ExitStatus CheckedOutput(ExitStatus status) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
  return ExitStatus::kFailure;
}

ExitStatus Actions(const std::vector<std::string>& arguments) {
  const ParseResult parsed = ParseCommandLine(arguments);
  if (!parsed.commandLine) return UsageFailure(parsed.error->message);
  const CommandLine& line = *parsed.commandLine;
  switch (line.action) {
    case CommandLine::Action::kHelp:
      std::fputs(HelpText().c_str(), stdout);
      return ExitStatus::kSuccess;
    case CommandLine::Action::kVersion:
      std::printf("%s %s\n", kProgram, kVersion);
      return ExitStatus::kSuccess;
    case CommandLine::Action::kList:
      return List(line);
    case CommandLine::Action::kCheck:
      return Check(line);
    case CommandLine::Action::kExtract:
      return Extract(line.media.extractDir, line.checkFile, line.resources.iwad);
    case CommandLine::Action::kBuild:
      break;
  }
  return Build(line);
}

// What no action caught still ends the run with a line and a failure's status.
ExitStatus Run(const std::vector<std::string>& arguments) {
  try {
    return CheckedOutput(Actions(arguments));
  } catch (...) {
    return CheckedOutput(FailedInFlight());
  }
}

// Memory that runs out anywhere ends the program at once as a failed build: the
// unfinished output goes (a named temporary file here; a nameless one with the process)
// and nothing at OUT has changed. No unwinding, so no memory is needed for it either.
[[noreturn]] void OutOfMemory() {
  RemoveNotedTemporaryFile();
  constexpr char kMessage[] = "cairnmill-build: out of memory\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  _exit(ExitCode(ExitStatus::kFailure));
}

}  // namespace
}  // namespace cairnmill::cli

int main(int argc, char** argv) {
  // A file size limit (ulimit -f) makes the write fail, reported as any failed write.
  cairnmill::IgnoreFileSizeLimitSignal();
  std::set_new_handler(cairnmill::cli::OutOfMemory);
  return cairnmill::ExitCode(cairnmill::cli::Run(std::vector<std::string>(argv + 1, argv + argc)));
}

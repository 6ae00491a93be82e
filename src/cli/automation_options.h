// cairnmill-build's options for scripts and Makefiles: slot files, --dry-run, --json,
// -M (a make rule of the sources), --dos-names and --force.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cairnmill::cli {

struct AutomationOptions {
  std::vector<std::string> slotFiles;  // --slots FILE and @FILE, in order, as given
  bool dryRun = false;
  bool json = false;
  std::string depfile;    // -M FILE; empty when not given
  bool dosNames = false;  // names completed and found as the interactive tool does
  bool force = false;     // an existing OUT or DEP that is not a WAD may be replaced
};

// What is wrong with the options together, or nothing: `listing` for --list, `output` the
// -o name ("" when none was given).
std::optional<std::string> AutomationError(const AutomationOptions& options, bool listing,
                                           const std::string& output);

// The standard output's name for -o.
inline constexpr const char* kStandardOutputName = "-";

}  // namespace cairnmill::cli

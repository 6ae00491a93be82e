// cairnmill-build's options for scripts and Makefiles: slot files, --dry-run, --json,
// -M (a make rule of the sources) and --dos-names. Kept apart from the other options so
// that the command line reads them in one call.
#pragma once

#include <string>
#include <vector>

namespace cairnmill::cli {

struct AutomationOptions {
  std::vector<std::string> slotFiles;  // --slots FILE and @FILE, in order, as given
  bool dryRun = false;
  bool json = false;
  std::string depfile;    // -M FILE; empty when not given
  bool dosNames = false;  // names completed and found as the interactive tool does
};

enum class AutomationTaken { kNo, kYes, kError };

// Takes arguments[i] (and the value after it) when it is one of these options; `error`
// says what is wrong on kError. `optionsEnded`: after "--", where only @FILE is taken.
AutomationTaken TakeAutomationOption(const std::vector<std::string>& arguments, size_t& i,
                                     bool optionsEnded, AutomationOptions& options,
                                     std::string& error);

// What is wrong with the options together, or "": `listing` for --list, `output` the
// -o name ("" when none was given).
std::string AutomationError(const AutomationOptions& options, bool listing,
                            const std::string& output);

// The standard output's name for -o.
inline constexpr const char* kStandardOutputName = "-";

}  // namespace cairnmill::cli

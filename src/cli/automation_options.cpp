/*
 * Finds options that clash with each other, returning the message for the first clash met, or
 * nothing when they fit together.
 */
#include "cli/automation_options.h"

namespace cairnmill::cli {

std::optional<std::string> AutomationError(const AutomationOptions& options, bool listing,
                                           const std::string& output) {
  if (listing) {
    if (options.dryRun || !options.depfile.empty() || !options.slotFiles.empty()) {
      return "--list takes no --dry-run, -M or slot file";
    }
    // Leaving here skips the --json test below, so --list with --json passes without --dry-run.
    return std::nullopt;
  }
  if (options.json && !options.dryRun) return "--json goes with --list or --dry-run";
  if (!options.depfile.empty()) {
    if (options.dryRun) return "--dry-run writes nothing, so it takes no -M";
    if (output == kStandardOutputName) return "-M needs an output file, not standard output";
  }
  return std::nullopt;
}

}  // namespace cairnmill::cli

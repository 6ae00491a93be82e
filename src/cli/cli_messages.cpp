#include "cli/cli_messages.h"

#include <cstdio>

#include "platform/safe_text.h"
#include "wad/pack/pack_words.h"

namespace cairnmill::cli {

std::string ShownIn(const std::map<std::string, std::string>& shown, const std::string& path) {
  const auto found = shown.find(path);
  return found == shown.end() ? path : found->second;
}

int ExitStatusOf(WadErrorKind kind) {
  switch (kind) {
    case WadErrorKind::kNone:
      return kSuccess;
    case WadErrorKind::kBadRecipe:
      return kUsageError;
    case WadErrorKind::kRuleNotWritten:
      return kRuleNotWritten;
    default:
      return kBuildFailed;
  }
}

std::string Counted(size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

const char* LumpWord(long long count) {
  return count == 1 ? "lump" : "lumps";
}

int Failed(const WadOutcome& outcome, const std::string& shownFile) {
  std::fprintf(stderr, "%s: %s\n", kProgram,
               SafeText(pack::FailureWords(outcome, shownFile)).c_str());
  return ExitStatusOf(outcome.error);
}

int Refused(int status, const std::string& message) {
  std::fprintf(stderr, "%s: %s\n", kProgram, SafeText(message).c_str());
  return status;
}

int UsageFailure(const std::string& message) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, SafeText(message).c_str(), kProgram);
  return kUsageError;
}

}  // namespace cairnmill::cli

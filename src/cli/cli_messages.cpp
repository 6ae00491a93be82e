#include "cli/cli_messages.h"

#include <cstdio>

#include "platform/safe_text.h"
#include "wad/map_name.h"

namespace cairnmill::cli {

namespace {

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
    case WadErrorKind::kNotAnIwad:  // these name no file: the reason is the whole message
    case WadErrorKind::kResourceClash:
    case WadErrorKind::kResourcesMissing:
    case WadErrorKind::kBadRecipe:
    case WadErrorKind::kBadImport:
    case WadErrorKind::kRuleNotWritten:
    case WadErrorKind::kNone:
      break;
  }
  return outcome.reason;
}

}  // namespace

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

// For a file that cannot be found whose name ends in ":" and something like a level name
// that is none (wad:E1M10): the colon was read as part of the name, which is said.
std::string NotALevelHint(const WadOutcome& outcome, const std::string& shownFile) {
  if (outcome.error != WadErrorKind::kCantRead) return "";
  const size_t colon = shownFile.rfind(':');
  if (colon == std::string::npos) return "";
  const std::string tail = shownFile.substr(colon + 1);
  if (!MapName::IsEngineSpelling(tail) || MapName::Parse(tail)) return "";
  return " (" + tail +
         " is no level name: ExMy takes x and y 1 to 9, MAPxx 01 to 99; so \":" + tail +
         "\" was read as part of the file name)";
}

int Failed(const WadOutcome& outcome, const std::string& shownFile) {
  if (outcome.file.empty()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, SafeText(outcome.reason).c_str());
  } else {
    std::fprintf(stderr, "%s: %s: %s%s\n", kProgram, QuotedName(shownFile).c_str(),
                 SafeText(Describe(outcome)).c_str(),
                 SafeText(NotALevelHint(outcome, shownFile)).c_str());
  }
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

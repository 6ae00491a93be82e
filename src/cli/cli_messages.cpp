/*
 * Turns a failure into one line on stderr and the matching exit status. Failed is the common path:
 * it words a WadFailure and maps its kind through ExitStatusOf, and Refused feeds it failures that
 * name no file. FailedInFlight sorts a caught exception by type and hands the known ones to those
 * two.
 */
#include "cli/cli_messages.h"

#include <cstdio>
#include <exception>
#include <new>

#include "platform/safe_text.h"
#include "platform/wad_files.h"
#include "wad/pack/pack_words.h"

namespace cairnmill::cli {

std::string ShownIn(const std::map<std::string, std::string>& shown, const std::string& path) {
  const auto found = shown.find(path);
  return found == shown.end() ? path : found->second;
}

// Kinds not named here fall to kFailure, so a new kind needs a case only when it must have another
// status.
ExitStatus ExitStatusOf(WadErrorKind kind) {
  switch (kind) {
    case WadErrorKind::kBadRecipe:
      return ExitStatus::kUsage;
    case WadErrorKind::kRuleNotWritten:
      return ExitStatus::kWrittenWithoutRule;
    default:
      return ExitStatus::kFailure;
  }
}

// Only 1 drops the "s" (0 gives "0 levels"), so `thing` must be a word whose plural adds just
// that.
std::string Counted(size_t count, const std::string& thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

const char* LumpWord(long long count) {
  return count == 1 ? "lump" : "lumps";
}

ExitStatus Failed(const WadFailure& failure, const std::string& shownFile) {
  std::fprintf(stderr, "%s: %s\n", kProgram,
               SafeText(pack::FailureWords(failure, shownFile)).c_str());
  return ExitStatusOf(failure.kind);
}

ExitStatus Refused(WadErrorKind kind, const std::string& message) {
  return Failed(WadFailure{kind, "", message});
}

ExitStatus UsageFailure(const std::string& message) {
  std::fprintf(stderr, "%s: %s (see %s --help)\n", kProgram, SafeText(message).c_str(), kProgram);
  return ExitStatus::kUsage;
}

ExitStatus FailedInFlight(const std::map<std::string, std::string>& shown) {
  try {
    // Rethrows the exception being handled; outside a catch block this would end the program
    // through std::terminate.
    throw;
  } catch (const WadError& error) {
    return Failed(WadFailure::Of(error), ShownIn(shown, error.File()));
  } catch (const ReadError& error) {
    return Refused(WadErrorKind::kCantRead, error.what());
  } catch (const WriteError& error) {
    return Refused(WadErrorKind::kCantWrite, error.what());
  } catch (const std::bad_alloc&) {
    return Refused(WadErrorKind::kOutOfMemory, "out of memory");
  } catch (const std::exception& error) {
    // This branch and the next have no kind to map, so they print directly and drop to the
    // kFailure below.
    std::fprintf(stderr, "%s: internal error: %s\n", kProgram, SafeText(error.what()).c_str());
  } catch (...) {
    std::fprintf(stderr, "%s: internal error\n", kProgram);
  }
  return ExitStatus::kFailure;
}

}  // namespace cairnmill::cli

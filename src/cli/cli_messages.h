// How cairnmill-build reports: its name on every line, its exit statuses, and the one line
// a failure prints.
#pragma once

#include <map>
#include <string>

#include "platform/exit_status.h"
#include "wad/wad_error.h"

namespace cairnmill::cli {

inline constexpr const char* kProgram = "cairnmill-build";

// The exit status of a failure of that kind: the one place a kind becomes a status.
ExitStatus ExitStatusOf(WadErrorKind kind);

// The name of a path as the user wrote it, where `shown` knows it.
std::string ShownIn(const std::map<std::string, std::string>& shown, const std::string& path);

// "1 level", "2 levels": a count and what it counts.
std::string Counted(size_t count, const std::string& thing);

// "lump" or "lumps" for a level's column of lumps, padded by the caller to the wider word.
const char* LumpWord(long long count);

// Prints a failed build's or listing's one line and gives the exit status. A failure
// about no one file prints its reason alone.
ExitStatus Failed(const WadFailure& failure, const std::string& shownFile = "");
// Prints a failure of that kind that is not about one source (`message` is the whole
// line), and gives its exit status.
ExitStatus Refused(WadErrorKind kind, const std::string& message);
// Prints a usage error with the pointer to --help.
ExitStatus UsageFailure(const std::string& message);

// For a catch (...) at the batch tool's edge: prints what the exception in flight stands
// for and gives its exit status. A WadError as Failed prints it (its file named as
// `shown` knows it); the platform's ReadError and WriteError (kCantRead, kCantWrite) and
// memory run out (kOutOfMemory) with their words alone; anything else as a failure of the
// tool itself. Nothing escapes it.
ExitStatus FailedInFlight(const std::map<std::string, std::string>& shown = {});

}  // namespace cairnmill::cli

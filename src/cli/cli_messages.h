// How cairnmill-build reports: its name on every line, its exit statuses, and the one line
// a failure prints.
#pragma once

#include <map>
#include <string>

#include "platform/exit_status.h"
#include "wad/wad_error.h"

namespace cairnmill::cli {

inline constexpr const char* kProgram = "cairnmill-build";

// The exit status of a failure of that kind (the statuses are platform/exit_status.h's).
int ExitStatusOf(WadErrorKind kind);

// The name of a path as the user wrote it, where `shown` knows it.
std::string ShownIn(const std::map<std::string, std::string>& shown, const std::string& path);

// "1 level", "2 levels": a count and what it counts.
std::string Counted(size_t count, const std::string& thing);

// "lump" or "lumps" for a level's column of lumps, padded by the caller to the wider word.
const char* LumpWord(long long count);

// Prints a failed build's or listing's one line and gives the exit status. An outcome
// about no one file prints its reason alone.
int Failed(const WadOutcome& outcome, const std::string& shownFile);
// Prints a failure that is not about one source, and gives its exit status.
int Refused(int status, const std::string& message);
// Prints a usage error with the pointer to --help.
int UsageFailure(const std::string& message);

}  // namespace cairnmill::cli

// The exit statuses of both programs, the only place they are defined. A failure's status
// is chosen at the top from its kind (the batch builder's ExitStatusOf).
#pragma once

namespace cairnmill {

inline constexpr int kSuccess = 0;
// The work failed: a source, the output or the recipe; or the interactive tool could not
// start.
inline constexpr int kBuildFailed = 1;
// The command line is wrong (or the interactive tool has no terminal to run in).
inline constexpr int kUsageError = 2;
// The PWAD was committed, but the make rule of -M could not be written after it.
inline constexpr int kRuleNotWritten = 3;

}  // namespace cairnmill

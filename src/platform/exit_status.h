// The exit statuses of both programs, the only place they are defined (beside the shell's
// 128 + signal of a program ended by one). A failure's status is chosen at the top from
// its kind (the batch builder's ExitStatusOf); nothing else picks a number.
#pragma once

namespace cairnmill {

enum class ExitStatus : int {
  kSuccess = 0,
  // The work failed: a source, the output or the recipe; or the interactive tool could
  // not start.
  kFailure = 1,
  // The command line is wrong (or the interactive tool has no terminal to run in).
  kUsage = 2,
  // The PWAD was committed, but the make rule of -M could not be written after it.
  kWrittenWithoutRule = 3,
};

// The number the process ends with.
constexpr int ExitCode(ExitStatus status) {
  return static_cast<int>(status);
}

}  // namespace cairnmill

// cairnmill-build's build: the pack's recipe gathered from the command line and its slot
// files, planned by the pack module, then the plan printed (--dry-run) or written (to OUT
// or standard output, with the make rule of -M).
#pragma once

#include "cli/command_line.h"
#include "platform/exit_status.h"

namespace cairnmill::cli {

// The exit status; every failure has been printed.
ExitStatus Build(const CommandLine& line);

}  // namespace cairnmill::cli

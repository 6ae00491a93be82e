// What a command-line program needs to know about the process it runs in.
#pragma once

#include <string>

namespace cairnmill {

// The process's working directory (absolute), or "." if it cannot be told.
std::string WorkingDirectory();
bool StandardErrorIsTerminal();

}  // namespace cairnmill

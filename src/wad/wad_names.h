// How the builder completes the names it is given: the output name and each slot's file
// name lose their leading blanks and get ".WAD" when they hold no ".".
#pragma once

#include <string>
#include <string_view>

namespace cairnmill {

std::string RemoveLeadingBlanks(std::string_view name);

// The name as the tool stores it back: leading blanks removed, then ".WAD" appended
// when it holds no "." anywhere.
std::string TidyWadName(std::string_view name);

// The same rule for a POSIX path on the command line: ".WAD" is appended when the last
// part of the path holds no ".", so "../maps/mine" becomes "../maps/mine.WAD".
std::string TidyWadPath(std::string_view path);

}  // namespace cairnmill

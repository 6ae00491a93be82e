// The arguments of cairnmill-build, checked before anything is read or written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wad/map_name.h"

namespace cairnmill::cli {

// One SLOT argument: TARGET=FILE or TARGET=FILE:LEVEL, each level ExMy or MAPxx.
struct SlotArgument {
  MapName target;
  std::string file;  // as given
  MapName source;
};

struct CommandLine {
  enum class Action { kBuild, kList, kHelp, kVersion };
  Action action = Action::kBuild;
  std::string output;  // -o OUT, as given
  std::string listFile;
  std::vector<SlotArgument> slots;
};

struct UsageError {
  std::string message;
};

// The parsed command line, or what is wrong with it.
struct ParseResult {
  std::optional<CommandLine> commandLine;
  UsageError error;
};
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// TARGET=FILE[:LEVEL]. ":LEVEL" is taken off the file name only when LEVEL is a map
// name; so a file whose own name ends in one is given with its level: x.wad:MAP01:MAP01.
std::optional<SlotArgument> ParseSlot(std::string_view text);

}  // namespace cairnmill::cli

// The arguments of cairnmill-build, checked before anything is read or written.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cairnmill::cli {

// One SLOT argument: ExMy=FILE or ExMy=FILE:EaMb.
struct SlotArgument {
  int targetEpisode = 0;
  int targetMission = 0;
  std::string file;  // as given
  int sourceEpisode = 0;
  int sourceMission = 0;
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

// "E1M1" to "E3M9" (target) or "E1M1" to "E9M9" (source), either case.
std::optional<std::pair<int, int>> ParseLevel(std::string_view text, int maxEpisode);
std::optional<SlotArgument> ParseSlot(std::string_view text);

}  // namespace cairnmill::cli

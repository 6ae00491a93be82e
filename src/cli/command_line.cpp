#include "cli/command_line.h"

#include <set>
#include <string_view>

namespace cairnmill::cli {

namespace {

ParseResult Usage(std::string message) {
  return ParseResult{std::nullopt, UsageError{std::move(message)}};
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<std::pair<int, int>> ParseLevel(std::string_view text, int maxEpisode) {
  if (text.size() != 4) return std::nullopt;
  const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; };
  const int episode = text[1] - '0';
  const int mission = text[3] - '0';
  if (upper(text[0]) != 'E' || upper(text[2]) != 'M') return std::nullopt;
  if (episode < 1 || episode > maxEpisode || mission < 1 || mission > 9) return std::nullopt;
  return std::pair{episode, mission};
}

std::optional<SlotArgument> ParseSlot(std::string_view text) {
  if (text.size() < 6 || text[4] != '=') return std::nullopt;
  const auto target = ParseLevel(text.substr(0, 4), 3);
  if (!target) return std::nullopt;
  std::string_view file = text.substr(5);
  std::pair<int, int> source = *target;
  // A file name may hold ":" itself; only a trailing ":EaMb" names the source level.
  if (file.size() > 5 && file[file.size() - 5] == ':') {
    if (const auto level = ParseLevel(file.substr(file.size() - 4), 9)) {
      source = *level;
      file.remove_suffix(5);
    }
  }
  return SlotArgument{target->first, target->second, std::string(file), source.first,
                      source.second};
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::optional<std::string> output;
  std::optional<std::string> list;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  std::set<std::pair<int, int>> targets;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&](std::string_view option) -> std::optional<std::string> {
      if (argument == option) {
        if (i + 1 >= arguments.size()) return std::nullopt;
        return arguments[++i];
      }
      return argument.substr(option.size() + (StartsWith(argument, "--") ? 1 : 0));
    };
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (argument == "--help" || argument == "-h")) {
      help = true;
    } else if (!optionsEnded && argument == "--version") {
      version = true;
    } else if (!optionsEnded && (argument == "-o" || StartsWith(argument, "-o") ||
                                 argument == "--output" || StartsWith(argument, "--output="))) {
      const bool longForm = StartsWith(argument, "--");
      std::optional<std::string> name = value(longForm ? "--output" : "-o");
      if (!name || name->empty()) return Usage("-o needs a file name");
      if (output) return Usage("-o given more than once");
      output = *name;
    } else if (!optionsEnded && (argument == "--list" || StartsWith(argument, "--list="))) {
      std::optional<std::string> name = value("--list");
      if (!name || name->empty()) return Usage("--list needs a file name");
      if (list) return Usage("--list given more than once");
      list = *name;
    } else if (!optionsEnded && StartsWith(argument, "-") && argument.size() > 1) {
      return Usage("unknown option " + argument);
    } else {
      std::optional<SlotArgument> slot = ParseSlot(argument);
      if (!slot || slot->file.empty()) {
        return Usage("not a slot: " + argument + " (expected ExMy=FILE or ExMy=FILE:EaMb)");
      }
      if (!targets.insert({slot->targetEpisode, slot->targetMission}).second) {
        return Usage("slot " + argument.substr(0, 4) + " given more than once");
      }
      line.slots.push_back(std::move(*slot));
    }
  }
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (list) {
    if (output || !line.slots.empty()) return Usage("--list takes no -o and no slots");
    line.action = CommandLine::Action::kList;
    line.listFile = *list;
  } else {
    if (!output) return Usage("no output file: use -o OUT");
    line.output = *output;
  }
  return ParseResult{std::move(line), {}};
}

}  // namespace cairnmill::cli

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

std::optional<SlotArgument> ParseSlot(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::optional<MapName> target = MapName::Parse(text.substr(0, equals));
  if (!target) return std::nullopt;
  std::string_view file = text.substr(equals + 1);
  MapName source = *target;
  // A file name may hold ":" itself; only a trailing ":LEVEL" names the source level.
  if (const size_t colon = file.rfind(':'); colon != std::string_view::npos) {
    if (const std::optional<MapName> level = MapName::Parse(file.substr(colon + 1))) {
      source = *level;
      file = file.substr(0, colon);
    }
  }
  return SlotArgument{*target, std::string(file), source};
}

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::optional<std::string> output;
  std::optional<std::string> list;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  std::set<MapName> targets;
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
        return Usage("not a slot: " + argument + " (expected LEVEL=FILE or LEVEL=FILE:LEVEL)");
      }
      if (!targets.insert(slot->target).second) {
        return Usage("slot " + slot->target.Text() + " given more than once");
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
    if (line.slots.empty()) return Usage("no slot given: nothing to build");
    line.output = *output;
  }
  return ParseResult{std::move(line), {}};
}

}  // namespace cairnmill::cli

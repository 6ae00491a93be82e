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

// The arguments that are not options: slots for a build, the file for --check.
std::optional<std::string> TakeOperands(const std::vector<std::string>& operands,
                                        CommandLine& line) {
  if (line.resources.check) {
    if (operands.size() != 1) return "--check takes one file to check";
    line.checkFile = operands.front();
    return std::nullopt;
  }
  std::set<MapName> targets;
  for (const std::string& argument : operands) {
    std::optional<SlotArgument> slot = ParseSlot(argument);
    if (!slot || slot->file.empty()) {
      return "not a slot: " + argument + " (expected LEVEL=FILE or LEVEL=FILE:LEVEL)";
    }
    if (slot->levelName && slot->levelName->empty()) return "empty level name in " + argument;
    if (!targets.insert(slot->target).second) {
      return "slot " + slot->target.Text() + " given more than once";
    }
    line.slots.push_back(std::move(*slot));
  }
  return std::nullopt;
}

// A build needs an output and slots, unless a slot file may give them: those are
// checked once it is read.
std::optional<std::string> BuildError(const CommandLine& line, bool output) {
  const bool slotFiles = !line.automation.slotFiles.empty();
  if (!output && !slotFiles) return "no output file: use -o OUT";
  if (line.slots.empty() && !slotFiles) return "no slot given: nothing to build";
  return std::nullopt;
}

// What the command line asks for, once every argument has been read.
ParseResult ChooseAction(CommandLine line, const std::optional<std::string>& output,
                         const std::optional<std::string>& list, bool help, bool version) {
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (line.resources.check) {
    if (output || list) return Usage("--check takes no -o and no --list");
    line.action = CommandLine::Action::kCheck;
  } else if (list) {
    if (output || !line.slots.empty()) return Usage("--list takes no -o and no slots");
    line.action = CommandLine::Action::kList;
    line.listFile = *list;
  } else {
    if (auto wrong = BuildError(line, output.has_value())) return Usage(*wrong);
    line.output = output.value_or("");
  }
  const bool building = line.action == CommandLine::Action::kBuild;
  // A slot file may give the options these need: the build checks them once it is read.
  const bool optionsComplete = !building || line.automation.slotFiles.empty();
  if (optionsComplete && (building || line.action == CommandLine::Action::kCheck)) {
    const std::string error = ResourceOptionsError(line.resources, building);
    if (!error.empty()) return Usage(error);
  }
  if (building || line.action == CommandLine::Action::kList) {
    const std::string error = AutomationError(line.automation, !building, line.output);
    if (!error.empty()) return Usage(error);
  }
  return ParseResult{std::move(line), {}};
}

// --with-resources and the other resource options, and --slots, --dry-run, --json, -M
// and --dos-names: taken before the options below.
std::optional<bool> TakeGroupedOption(const std::vector<std::string>& arguments, size_t& i,
                                      bool optionsEnded, CommandLine& line, std::string& error) {
  if (!optionsEnded) {
    const OptionTaken taken = TakeResourceOption(arguments, i, line.resources, error);
    if (taken != OptionTaken::kNo) return taken == OptionTaken::kYes;
  }
  const AutomationTaken taken =
      TakeAutomationOption(arguments, i, optionsEnded, line.automation, error);
  if (taken == AutomationTaken::kNo) return std::nullopt;
  return taken == AutomationTaken::kYes;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  std::optional<std::string> output;
  std::optional<std::string> list;
  bool help = false;
  bool version = false;
  bool optionsEnded = false;
  std::vector<std::string> operands;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    std::string error;
    if (const std::optional<bool> taken =
            TakeGroupedOption(arguments, i, optionsEnded, line, error)) {
      if (!*taken) return Usage(error);
      continue;
    }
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
      operands.push_back(argument);
    }
  }
  if (help || version) operands.clear();
  if (const std::optional<std::string> error = TakeOperands(operands, line)) return Usage(*error);
  return ChooseAction(std::move(line), output, list, help, version);
}

}  // namespace cairnmill::cli

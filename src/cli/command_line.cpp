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

// What the parsed arguments ask for, once all are read, and what is wrong with them.
ParseResult ChooseAction(CommandLine line, const std::optional<std::string>& output,
                         const std::optional<std::string>& list, bool help, bool version) {
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (list) {
    if (output || !line.slots.empty()) return Usage("--list takes no -o and no slots");
    if (auto wrong = AutomationError(line.automation, true, ""); !wrong.empty()) {
      return Usage(wrong);
    }
    line.action = CommandLine::Action::kList;
    line.listFile = *list;
  } else {
    // A slot file may name the output and holds slots: those are checked once it is read.
    const bool slotFiles = !line.automation.slotFiles.empty();
    if (!output && !slotFiles) return Usage("no output file: use -o OUT");
    if (line.slots.empty() && !slotFiles) return Usage("no slot given: nothing to build");
    line.output = output.value_or("");
    if (auto wrong = AutomationError(line.automation, false, line.output); !wrong.empty()) {
      return Usage(wrong);
    }
  }
  return ParseResult{std::move(line), {}};
}

}  // namespace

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
    std::string automationError;
    const AutomationTaken taken =
        TakeAutomationOption(arguments, i, optionsEnded, line.automation, automationError);
    if (taken == AutomationTaken::kError) return Usage(automationError);
    if (taken == AutomationTaken::kYes) continue;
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
      if (slot->levelName && slot->levelName->empty()) {
        return Usage("empty level name in " + argument);
      }
      if (!targets.insert(slot->target).second) {
        return Usage("slot " + slot->target.Text() + " given more than once");
      }
      line.slots.push_back(std::move(*slot));
    }
  }
  return ChooseAction(std::move(line), output, list, help, version);
}

}  // namespace cairnmill::cli

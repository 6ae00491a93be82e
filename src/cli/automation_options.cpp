#include "cli/automation_options.h"

#include <optional>

namespace cairnmill::cli {

namespace {

// The value of an option given as "--name VALUE", "--name=VALUE" or, for a short
// option, "-MVALUE"; nothing when `argument` is not the option.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, size_t& i,
                                       const std::string& option, bool& missing) {
  const std::string& argument = arguments[i];
  if (argument == option) {
    if (i + 1 >= arguments.size()) {
      missing = true;
      return std::string();
    }
    return arguments[++i];
  }
  const bool isLong = option.starts_with("--");
  const std::string prefix = isLong ? option + "=" : option;
  if (argument.size() > prefix.size() && argument.starts_with(prefix)) {
    return argument.substr(prefix.size());
  }
  return std::nullopt;
}

AutomationTaken TakeFileName(const std::optional<std::string>& value, bool missing,
                             const std::string& option, std::string& target, std::string& error) {
  if (missing || value->empty()) {
    error = option + " needs a file name";
    return AutomationTaken::kError;
  }
  if (!target.empty()) {
    error = option + " given more than once";
    return AutomationTaken::kError;
  }
  target = *value;
  return AutomationTaken::kYes;
}

AutomationTaken TakeFlag(bool& flag) {
  flag = true;
  return AutomationTaken::kYes;
}

}  // namespace

AutomationTaken TakeAutomationOption(const std::vector<std::string>& arguments, size_t& i,
                                     bool optionsEnded, AutomationOptions& options,
                                     std::string& error) {
  const std::string& argument = arguments[i];
  // No slot starts with "@": a slot file stands in for slots after "--" too.
  if (argument.size() > 1 && argument[0] == '@') {
    options.slotFiles.push_back(argument.substr(1));
    return AutomationTaken::kYes;
  }
  if (optionsEnded) return AutomationTaken::kNo;
  if (argument == "--dry-run") return TakeFlag(options.dryRun);
  if (argument == "--json") return TakeFlag(options.json);
  if (argument == "--dos-names") return TakeFlag(options.dosNames);
  bool missing = false;
  if (auto file = OptionValue(arguments, i, "--slots", missing)) {
    if (missing || file->empty()) {
      error = "--slots needs a file name";
      return AutomationTaken::kError;
    }
    options.slotFiles.push_back(*file);
    return AutomationTaken::kYes;
  }
  for (const std::string option : {"-M", "--depfile"}) {
    if (auto file = OptionValue(arguments, i, option, missing)) {
      return TakeFileName(file, missing, option, options.depfile, error);
    }
  }
  return AutomationTaken::kNo;
}

std::string AutomationError(const AutomationOptions& options, bool listing,
                            const std::string& output) {
  if (listing) {
    if (options.dryRun || !options.depfile.empty() || !options.slotFiles.empty()) {
      return "--list takes no --dry-run, -M or slot file";
    }
    return "";
  }
  if (options.json && !options.dryRun) return "--json goes with --list or --dry-run";
  if (!options.depfile.empty()) {
    if (options.dryRun) return "--dry-run writes nothing, so it takes no -M";
    if (output == kStandardOutputName) return "-M needs an output file, not standard output";
  }
  return "";
}

}  // namespace cairnmill::cli

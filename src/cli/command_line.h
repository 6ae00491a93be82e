// The arguments of cairnmill-build, checked before anything is read or written.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/automation_options.h"
#include "cli/media_options.h"
#include "cli/resource_options.h"
#include "wad/map_name.h"
#include "wad/pack_settings.h"
#include "wad/slot_syntax.h"

namespace cairnmill::cli {

// One SLOT argument; the syntax is shared with slot files.
using cairnmill::ParseSlot;
using cairnmill::SlotArgument;

struct CommandLine {
  enum class Action { kBuild, kList, kCheck, kExtract, kHelp, kVersion };
  Action action = Action::kBuild;
  std::string output;                  // -o OUT, as given
  std::vector<std::string> listFiles;  // --list FILE..., in order
  std::vector<SlotArgument> slots;
  ResourceOptions resources;
  std::string checkFile;         // --check FILE, or the WAD --extract takes apart
  AutomationOptions automation;  // --slots, --dry-run, --json, -M, --dos-names, --force
  // --with-resources, --umapinfo, --rename-clashes, --strict, --end-after-last,
  // --complevel: what a slot file's setting lines say, handed on whole to the build.
  GivenSettings settings;
  MediaOptions media;  // --lump ... --sky, --extract, --preview
};

struct UsageError {
  std::string message;
};

// The parsed command line, or what is wrong with it. Options come in any order, each
// spelled "--name VALUE" or "--name=VALUE" (the table in options/program_options.h).
struct ParseResult {
  std::optional<CommandLine> commandLine;
  std::optional<UsageError> error;  // when there is no command line
};
ParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The whole of --help.
std::string HelpText();

}  // namespace cairnmill::cli

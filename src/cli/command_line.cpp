/*
 * Turns the argument list into a CommandLine, or into the first usage error met. ParseCommandLine
 * stores options as it walks the arguments and sets the operands aside, since what an operand
 * means depends on options that may come after it. TakeOperands then reads them as slots or file
 * names, and ChooseAction picks the action and refuses options that do not go together. Slot files
 * are only noted here, not read, so a build that has one skips the checks its lines could still
 * satisfy.
 */
#include "cli/command_line.h"

#include <set>
#include <string_view>

#include "options/program_options.h"
#include "platform/text.h"
#include "wad/slot_file.h"

namespace cairnmill::cli {

namespace {

constexpr const char* kHelpStart =
    "Usage: cairnmill-build -o OUT SLOT...\n"
    "       cairnmill-build [-o OUT] --slots FILE [SLOT...]\n"
    "       cairnmill-build --list [--json] [--umapinfo] FILE...\n"
    "       cairnmill-build --check [--vanilla] --iwad IWAD FILE\n"
    "       cairnmill-build --extract DIR [--iwad IWAD] FILE\n"
    "\n"
    "Builds the patch WAD OUT from levels of other WAD files, as Cairnmill's\n"
    "\"Save pWad...\" does. Each SLOT fills one target level:\n"
    "  LEVEL=FILE          level LEVEL of FILE into slot LEVEL\n"
    "  LEVEL=FILE:SOURCE   level SOURCE of FILE into slot LEVEL\n"
    "  SLOT:\"NAME\"         the level's name for --umapinfo, over its source's own\n"
    "A level is ExMy (x and y 1 to 9) or MAPxx (01 to 99), in either case; any\n"
    "level may go into any slot (E1M1=doom2.wad:MAP07). Slots are written episode\n"
    "by episode, mission by mission (E1M1 ... E9M9), then MAP01 up. Each level is\n"
    "taken whole, in any format (Doom, Hexen, UDMF) with its GL nodes; where FILE\n"
    "holds it twice, the last copy is taken, as engines do. A level not in FILE\n"
    "fails the build. \":SOURCE\" is read as a level only when it is a level name;\n"
    "a file whose name ends in one is given with its level (a.wad:E1M1:E1M1).\n"
    "Names are used as given; OUT replaces an earlier file only once it is\n"
    "complete; an IWAD, a source, a slot file or a file that is not a WAD is\n"
    "never replaced.\n"
    "\n"
    "Options (each VALUE given as --name VALUE or --name=VALUE):\n";

// Written by hand: a change to the statuses in ExitStatusOf has to be carried over to this text.
constexpr const char* kHelpEnd =
    "\n"
    "Exit status: 0 done, 1 the build failed (nothing written), 2 usage error,\n"
    "3 the PWAD was written but the make rule of -M could not be,\n"
    "128+N ended by signal N before the output was committed (nothing written).\n";

// Leaves the command line empty and sets the error; success does the reverse. Callers rely on
// exactly one being set, and read the error unchecked when there is no command line.
ParseResult Usage(std::string message) {
  return ParseResult{std::nullopt, UsageError{std::move(message)}};
}

// The arguments that are not options: slots for a build, the file for --check, the files
// for --list.
std::optional<std::string> TakeOperands(const std::vector<std::string>& operands, CommandLine& line,
                                        bool listing) {
  // The modes are tested in the order ChooseAction uses: extract, check, list, build. With
  // --extract and --check together the operand is counted for --extract here, and the clash itself
  // is reported later by ExtractError.
  if (!line.media.extractDir.empty()) {
    if (operands.size() != 1) return "--extract DIR takes one WAD to take apart";
    line.checkFile = operands.front();
    return std::nullopt;
  }
  if (line.resources.check) {
    if (operands.size() != 1) return "--check takes one file to check";
    line.checkFile = operands.front();
    return std::nullopt;
  }
  if (listing) {
    if (line.listFiles.empty() && operands.empty()) return "--list needs a file name";
    // Operands follow the files that came as a value of --list: the value a.wad and the operand
    // b.wad are listed as a.wad, b.wad.
    line.listFiles.insert(line.listFiles.end(), operands.begin(), operands.end());
    return std::nullopt;
  }
  // Catches a target filled twice among the operands, so "E1M1=a.wad E1M1=b.wad" fails at the
  // second. Slots from slot files are not known yet and are not compared here.
  std::set<MapName> targets;
  for (const std::string& argument : operands) {
    std::optional<SlotArgument> slot = ParseSlot(argument);
    if (!slot || slot->file.empty()) {
      return "not a slot: " + argument + " (expected LEVEL=FILE or LEVEL=FILE:LEVEL)";
    }
    // A slot without a name is fine; a name that was given but is empty is an error, hence the two
    // tests.
    if (slot->levelName && slot->levelName->empty()) return "empty level name in " + argument;
    if (!targets.insert(slot->target).second) {
      return "slot " + slot->target.Text() + " given more than once";
    }
    // The slot is moved from here, so every check on it has to come before this line.
    line.slots.push_back(std::move(*slot));
  }
  return std::nullopt;
}

// A build needs an output and slots, unless a slot file may give them: those are
// checked once it is read.
std::optional<std::string> BuildError(const CommandLine& line, bool output) {
  // One slot file is enough to lift both demands, because it may name the output as well as the
  // slots.
  const bool slotFiles = !line.automation.slotFiles.empty();
  if (!output && !slotFiles) return "no output file: use -o OUT";
  if (line.slots.empty() && !slotFiles) return "no slot given: nothing to build";
  return std::nullopt;
}

// --extract takes the IWAD whose colours its pictures are written in, nothing else.
std::optional<std::string> ExtractError(const CommandLine& line, bool outputOrList) {
  const ResourceOptions& resources = line.resources;
  const AutomationOptions& automation = line.automation;
  // Comparing with an empty GivenSettings finds a pack setting given on the command line without
  // listing the settings here one by one.
  const bool other = outputOrList || resources.check || resources.vanilla ||
                     line.settings != GivenSettings{} || !line.media.imports.empty() ||
                     !line.media.preview.empty() || !automation.slotFiles.empty() ||
                     automation.dryRun || automation.json || !automation.depfile.empty();
  if (other) return "--extract takes only --iwad IWAD and the WAD to take apart";
  return std::nullopt;
}

// What the command line asks for, once every argument has been read.
ParseResult ChooseAction(CommandLine line, const std::optional<std::string>& output, bool list,
                         bool help, bool version) {
  // The order of these branches is the precedence: help wins over version, and both win over the
  // modes below, whose conflicts are then not looked at.
  if (help) {
    line.action = CommandLine::Action::kHelp;
  } else if (version) {
    line.action = CommandLine::Action::kVersion;
  } else if (!line.media.extractDir.empty()) {
    if (auto wrong = ExtractError(line, output.has_value() || list)) return Usage(*wrong);
    line.action = CommandLine::Action::kExtract;
    return ParseResult{std::move(line), std::nullopt};
  } else if (line.resources.check) {
    if (output || list) return Usage("--check takes no -o and no --list");
    line.action = CommandLine::Action::kCheck;
  } else if (list) {
    if (output) return Usage("--list takes no -o");
    // The other pack settings are let through with --list, which uses some of them: --umapinfo and
    // --end-after-last change what it shows.
    if (line.settings.complevel) return Usage("--complevel goes with a build");
    line.action = CommandLine::Action::kList;
  } else {
    // The action is not set in this branch: it keeps the kBuild it starts with, which `building`
    // below depends on.
    if (auto wrong = BuildError(line, output.has_value())) return Usage(*wrong);
    // Empty here means that no -o was given and a slot file is expected to name the output;
    // BuildError has already refused the case with neither.
    line.output = output.value_or("");
  }
  const bool building = line.action == CommandLine::Action::kBuild;
  // A slot file may give the options these need: the build checks them once it is read.
  const bool optionsComplete = !building || line.automation.slotFiles.empty();
  // With slot files this is skipped for a build but not for --check, which takes its options from
  // the command line alone. The automation check further down runs for a build either way.
  if (optionsComplete && (building || line.action == CommandLine::Action::kCheck)) {
    if (auto error = ResourceOptionsError(line.resources, Taken(line.settings), building))
      return Usage(*error);
  }
  if (building || line.action == CommandLine::Action::kList) {
    if (auto error = AutomationError(line.automation, !building, line.output)) return Usage(*error);
  }
  return ParseResult{std::move(line), std::nullopt};
}

// The options read so far that only their first value counts for.
struct Values {
  // Holds a value as soon as -o is seen, so a second -o can be told from the first whatever text
  // the first one had.
  std::optional<std::string> output;
  bool list = false;
  bool help = false;
  bool version = false;
};

// Stores a pack setting as its slot-file line does ("strict = yes"), the value given to
// an option that takes one; a flag given twice says nothing new, a value given twice is
// an error.
std::optional<std::string> TakeSetting(const ParsedArgument& argument, GivenSettings& settings) {
  // For a flag, "strict = yes" splits at 6 into the key "strict" and, from 9 on, the value "yes".
  // A flag's setting must therefore contain " = "; an option that takes a value needs only the
  // key, since its value comes from the argument. The views point into `argument` and must not
  // outlive it.
  const std::string_view line(argument.setting);
  const size_t equals = line.find(" = ");
  const std::string_view key = line.substr(0, equals);
  const bool takesValue = argument.hasValue;
  const std::string_view value =
      takesValue ? std::string_view(argument.value) : line.substr(equals + 3);
  // The value is judged before the repeat, so a bad second value is reported as bad and not as
  // given twice.
  if (auto problem = SettingValueProblem(key, value))
    return argument.spelling + " " + *problem + ", not " + argument.value;
  if (SettingGiven(settings, key)) {
    if (takesValue) return argument.spelling + " given more than once";
    return std::nullopt;
  }
  SetSetting(settings, key, value);
  return std::nullopt;
}

// Stores one option; what is wrong with it, or nothing.
std::optional<std::string> TakeOption(const ParsedArgument& argument, CommandLine& line,
                                      Values& values) {
  // Shared by the options that keep one string: text already in `target` means an earlier use
  // stored it. The message uses the argument's own spelling.
  const auto once = [&argument](std::string& target) -> std::optional<std::string> {
    if (!target.empty()) return argument.spelling + " given more than once";
    target = argument.value;
    return std::nullopt;
  };
  AutomationOptions& automation = line.automation;
  ResourceOptions& resources = line.resources;
  // Read without a test: ParseCommandLine passes on only arguments that have an option. Cases that
  // just set a flag break out to the common return, so repeating them changes nothing.
  switch (*argument.option) {
    case OptionId::kOutput:
      if (values.output) return argument.spelling + " given more than once";
      values.output = argument.value;
      return std::nullopt;
    case OptionId::kSlots:
      // May be repeated: the files pile up in the order given, together with those named by
      // "@FILE".
      automation.slotFiles.push_back(argument.value);
      return std::nullopt;
    case OptionId::kDepfile:
      return once(automation.depfile);
    case OptionId::kIwad:
      return once(resources.iwad);
    case OptionId::kSetting:
      return TakeSetting(argument, line.settings);
    case OptionId::kList:
      values.list = true;
      if (argument.hasValue) {
        // An empty value must stop here; once stored it would count as a file, and TakeOperands
        // would no longer see that none was named.
        if (argument.value.empty()) return "--list needs a file name";
        line.listFiles.push_back(argument.value);
      }
      return std::nullopt;
    case OptionId::kDryRun:
      automation.dryRun = true;
      break;
    case OptionId::kJson:
      automation.json = true;
      break;
    case OptionId::kDosNames:
      automation.dosNames = true;
      break;
    case OptionId::kForce:
      automation.force = true;
      break;
    case OptionId::kCheck:
      resources.check = true;
      break;
    case OptionId::kVanilla:
      resources.vanilla = true;
      break;
    case OptionId::kHelp:
      values.help = true;
      break;
    case OptionId::kVersion:
      values.version = true;
      break;
    case OptionId::kLump:
    case OptionId::kFlat:
    case OptionId::kPatch:
    case OptionId::kSprite:
    case OptionId::kTexture:
    case OptionId::kSky:
    case OptionId::kExtract:
    case OptionId::kPreview:
      // Media options check and store themselves; their error, if there is one, goes back
      // unchanged.
      return TakeMediaOption(argument, line.media);
    case OptionId::kGame:  // the interactive tool's alone: never read for this program
      break;
  }
  return std::nullopt;
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string>& arguments) {
  const ParsedOptions parsed = ParseOptions(kBatchBuilder, arguments);
  // Errors in options come before any action is chosen, so --help does not hide a misspelled
  // option.
  if (parsed.error) return Usage(*parsed.error);
  CommandLine line;
  Values values;
  std::vector<std::string> operands;
  for (const ParsedArgument& argument : parsed.arguments) {
    if (!argument.option) {
      // No slot starts with "@": a slot file stands in for slots, after "--" too.
      if (argument.value.size() > 1 && argument.value.front() == '@') {
        // "@levels.txt" is stored as --slots levels.txt would be. A lone "@" names no file and
        // stays an operand, which a build then refuses as not a slot.
        line.automation.slotFiles.push_back(argument.value.substr(1));
      } else {
        operands.push_back(argument.value);
      }
      continue;
    }
    if (auto error = TakeOption(argument, line, values)) return Usage(*error);
  }
  // Has to happen before TakeOperands, or "--help junk" would fail as "not a slot". The listing
  // flag is held back below for the same reason: "--help --list" must not ask for a file name.
  if (values.help || values.version) operands.clear();
  if (const std::optional<std::string> error =
          TakeOperands(operands, line, values.list && !values.help && !values.version)) {
    return Usage(*error);
  }
  // The output and the mode flags travel beside the line because they are not part of it yet:
  // ChooseAction turns them into its action and output.
  return ChooseAction(std::move(line), values.output, values.list, values.help, values.version);
}

// The order matters: kHelpStart ends with the "Options" heading, and the generated option list has
// to follow it directly.
std::string HelpText() {
  return kHelpStart + OptionsHelp(kBatchBuilder) + kHelpEnd;
}

}  // namespace cairnmill::cli

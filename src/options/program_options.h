// The options of both programs in one table: names, values, help and the man page's order.
// Both front ends read their arguments through ParseOptions and print --help from the table,
// so an option is added once, here, and shows in both places.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cairnmill {

// Which program takes an option (a set of these).
enum ProgramMask : unsigned { kInteractiveTool = 1, kBatchBuilder = 2 };

enum class OptionId {
  kOutput,
  kSlots,
  kGame,
  kDryRun,
  kJson,
  kDepfile,
  kDosNames,
  kForce,
  kList,
  kIwad,
  kSetting,  // a pack setting: its row says which
  kCheck,
  kVanilla,
  kLump,
  kFlat,
  kPatch,
  kSprite,
  kTexture,
  kSky,
  kExtract,
  kPreview,
  kHelp,
  kVersion,
};

enum class ValueKind {
  kNone,      // a flag
  kRequired,  // --name VALUE, --name=VALUE, -xVALUE, -x VALUE
  kOptional,  // only --name=VALUE; "--name VALUE" leaves VALUE an operand
};

// One row of the table. To add an option: a row here (in the man page's order), a case
// where the program reads it (none for a pack setting: the batch tool reads every one by
// its slot-file line), and its entry in the man page's OPTIONS section.
struct OptionSpec {
  OptionId id;
  const char* name;  // the long name, without "--"
  char shortName;    // 0: none
  ValueKind value;
  const char* valueName;  // OUT, FILE...; nullptr for a flag
  unsigned programs;      // ProgramMask bits
  const char* help;       // lines of --help after the names, '\n' between lines
  const char* alias;      // another spelling shown with it in --help ("@FILE"), or nullptr
  // A pack setting's slot-file line, which says the same ("resources = yes"); for an
  // option that takes a value, the words the value may be ("complevel = auto, ...").
  const char* setting;
};

// One argument as read: an option with its value, or an operand (a slot, a file).
struct ParsedArgument {
  std::optional<OptionId> option;  // nothing: an operand
  std::string value;               // the option's value, or the operand
  bool hasValue = false;           // for kOptional: whether "=VALUE" was given
  std::string spelling;            // how the option was written: "-o", "--output"
  const char* setting = nullptr;   // kSetting's slot-file line, as its row says
};

struct ParsedOptions {
  std::vector<ParsedArgument> arguments;  // in the order given
  std::optional<std::string> error;       // a usage error, naming the argument
};

// Reads `arguments` (without the program's name) against the rows of `program`. Options
// and operands may come in any order; "--" ends the options. A value is never taken from
// the next argument when that argument is itself an option ("-o --json" is refused); a
// file whose name starts with "-" is written "./-name" or "--output=-name".
ParsedOptions ParseOptions(ProgramMask program, const std::vector<std::string>& arguments);

// The "Options:" part of --help for `program`, from the table.
std::string OptionsHelp(ProgramMask program);

}  // namespace cairnmill

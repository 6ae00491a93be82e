// The interactive tool: the main screen on the real terminal.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "options/program_options.h"
#include "platform/exit_status.h"
#include "platform/process_info.h"
#include "platform/safe_text.h"
#include "platform/terminal/terminal_platform.h"

namespace {

constexpr const char* kUsage =
    "usage: cairnmill [--slots FILE] [--game doom|doom2] | --help | --version\n";

// The two optionals stay empty until their option is seen, which lets ReadArguments detect a
// repeat and lets Run tell "not given" from a chosen value.
struct Arguments {
  std::optional<std::string> slotFile;
  std::optional<cairnmill::Game> game;
  bool help = false;
  bool version = false;
};

// The arguments through the programs' option table; what is wrong with them, if anything.
std::optional<std::string> ReadArguments(const std::vector<std::string>& given,
                                         Arguments& arguments) {
  using cairnmill::OptionId;
  const cairnmill::ParsedOptions parsed = ParseOptions(cairnmill::kInteractiveTool, given);
  if (parsed.error) return parsed.error;
  for (const cairnmill::ParsedArgument& argument : parsed.arguments) {
    if (!argument.option) return "unexpected argument " + argument.value;
    // Repeating --help or --version only sets the same flag again, whereas a second --slots or
    // --game is an error.
    if (*argument.option == OptionId::kHelp) arguments.help = true;
    if (*argument.option == OptionId::kVersion) arguments.version = true;
    if (*argument.option == OptionId::kSlots) {
      if (arguments.slotFile) return "--slots given more than once";
      arguments.slotFile = argument.value;
    }
    if (*argument.option == OptionId::kGame) {
      if (arguments.game) return "--game given more than once";
      if (argument.value != "doom" && argument.value != "doom2")
        return "--game takes doom or doom2, not " + argument.value;
      // The check above has left just two possible values, so anything other than "doom2" here is
      // "doom".
      arguments.game = argument.value == "doom2" ? cairnmill::Game::kDoom2 : cairnmill::Game::kDoom;
    }
  }
  return std::nullopt;
}

int Run(const Arguments& arguments) {
  using namespace cairnmill;
  // Checked before any state is built, so a run with piped input or output ends with a usage
  // status and a plain message.
  if (!StandardStreamsAreTerminals()) {
    std::fputs("cairnmill: standard input and output must be a terminal\n", stderr);
    return cairnmill::ExitCode(cairnmill::ExitStatus::kUsage);
  }
  AppState state;
  // Has to be set before the slot file is loaded, because LoadSlotTable is given this directory.
  // An empty string counts as failure.
  state.currentDirectory = WorkingDirectory();
  if (state.currentDirectory.empty()) {
    std::fputs("cairnmill: cannot read the current directory\n", stderr);
    return cairnmill::ExitCode(cairnmill::ExitStatus::kFailure);
  }
  if (arguments.slotFile) {
    // The slot table and the output name are passed straight from the state; the binding comes
    // back in the result, and when it is absent the error text is read instead.
    SlotTableLoading loading = LoadSlotTable(*arguments.slotFile, state.currentDirectory,
                                             state.levelSlots, state.outputWadName);
    if (!loading.binding) {
      // The slot file's names, control bytes and all, must not act on the terminal.
      std::fprintf(stderr, "cairnmill: %s\n", SafeText(*loading.error).c_str());
      return cairnmill::ExitCode(cairnmill::ExitStatus::kUsage);
    }
    state.slotFile = std::move(loading.binding);
    state.game = GameOf(*state.slotFile);
  }
  // Comes after the slot file so that the command line wins: a slot file for Doom II started with
  // --game doom shows the Doom table.
  if (arguments.game) state.game = *arguments.game;
  // Created last, once every early return is past, so the messages above go to a terminal still in
  // its normal mode. Being declared after the state, it is also destroyed before it.
  TerminalPlatform terminal;
  RunTool(state, terminal.platform());  // ends the process through ExitProgram
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  if (ReadArguments(std::vector<std::string>(argv + 1, argv + argc), arguments)) {
    // The terminal is not touched yet: the usage says how the tool is started.
    std::fputs(kUsage, stderr);
    return cairnmill::ExitCode(cairnmill::ExitStatus::kUsage);
  }
  // Help is tested before version, so giving both prints the help. Neither needs a terminal, so
  // their output can be piped.
  if (arguments.help) {
    std::fputs(kUsage, stdout);
    std::fputs(
        "Fills level slots (E1M1-E3M9, or MAP01-MAP32 for Doom II) from Doom WAD files\n"
        "and writes one PWAD. Run it in a terminal of at least 80 x 25; Alt+X leaves.\n"
        "\n"
        "Options:\n",
        stdout);
    std::fputs(cairnmill::OptionsHelp(cairnmill::kInteractiveTool).c_str(), stdout);
    return cairnmill::ExitCode(cairnmill::ExitStatus::kSuccess);
  }
  if (arguments.version) {
    std::fputs("cairnmill " CAIRNMILL_VERSION "\n", stdout);
    return cairnmill::ExitCode(cairnmill::ExitStatus::kSuccess);
  }
  // The handler also guarantees the unwinding: with an uncaught exception C++ may end the process
  // without running the TerminalPlatform destructor.
  try {
    return Run(arguments);
  } catch (const std::exception& error) {
    // The terminal was handed back as the stack unwound.
    std::fprintf(stderr, "cairnmill: %s\n", cairnmill::SafeText(error.what()).c_str());
    return cairnmill::ExitCode(cairnmill::ExitStatus::kFailure);
  }
}

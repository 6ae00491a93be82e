// The interactive tool: the main screen on the real terminal.
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "platform/process_info.h"
#include "platform/terminal/terminal_platform.h"

namespace {

constexpr const char* kUsage = "usage: cairnmill [--slots FILE | --help | --version]\n";

// `--slots FILE` or `--slots=FILE`: the slot file, or nothing (and `wrong`) for any other
// arguments. No arguments at all is no slot file.
std::optional<std::string> SlotFileArgument(int argc, char** argv, bool& wrong) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  wrong = false;
  if (arguments.empty()) return std::nullopt;
  if (arguments.size() == 2 && arguments[0] == "--slots" && !arguments[1].empty()) {
    return std::string(arguments[1]);
  }
  if (arguments.size() == 1 && arguments[0].starts_with("--slots=") && arguments[0].size() > 8) {
    return std::string(arguments[0].substr(8));
  }
  wrong = true;
  return std::nullopt;
}

int Run(const std::optional<std::string>& slotFile) {
  using namespace cairnmill;
  if (!StandardStreamsAreTerminals()) {
    std::fputs("cairnmill: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  AppState state;
  state.currentDirectory = WorkingDirectory();
  if (state.currentDirectory.empty()) {
    std::fputs("cairnmill: cannot read the current directory\n", stderr);
    return 1;
  }
  if (slotFile) {
    SlotTableLoading loading =
        LoadSlotTable(*slotFile, state.currentDirectory, state.levelSlots, state.outputWadName);
    if (!loading.binding) {
      std::fprintf(stderr, "cairnmill: %s\n", loading.error.c_str());
      return 2;
    }
    state.slotFile = std::move(loading.binding);
  }
  TerminalPlatform terminal;
  RunTool(state, terminal.platform());  // ends the process through ExitProgram
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(
        "Fills 27 level slots (E1M1-E3M9) from Doom WAD files and writes one PWAD.\n"
        "Run it in a terminal of at least 80 x 25; Alt+X leaves.\n"
        "  --slots FILE  fill the slots and the output name from the slot file FILE\n"
        "                and write them back to it after each Save pWad...\n",
        stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::fputs("cairnmill " CAIRNMILL_VERSION "\n", stdout);
    return 0;
  }
  bool wrong = false;
  const std::optional<std::string> slotFile = SlotFileArgument(argc, argv, wrong);
  if (wrong) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return Run(slotFile);
  } catch (const std::exception& error) {
    // The terminal was handed back as the stack unwound.
    std::fprintf(stderr, "cairnmill: %s\n", error.what());
    return 1;
  }
}

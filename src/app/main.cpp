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

constexpr const char* kUsage =
    "usage: cairnmill [--slots FILE] [--game doom|doom2] | --help | --version\n";

struct Arguments {
  std::optional<std::string> slotFile;
  std::optional<cairnmill::Game> game;
};

// `--slots FILE` or `--slots=FILE` and `--game doom|doom2` or `--game=...`, each at most
// once; nothing (and `wrong`) for anything else.
std::optional<Arguments> ParseArguments(int argc, char** argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  Arguments parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    std::string_view option = arguments[i];
    std::string_view value;
    if (const size_t equals = option.find('='); option.starts_with("--") && equals != option.npos) {
      value = option.substr(equals + 1);
      option = option.substr(0, equals);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    }
    if (value.empty()) return std::nullopt;
    if (option == "--slots" && !parsed.slotFile) {
      parsed.slotFile = std::string(value);
    } else if (option == "--game" && !parsed.game && (value == "doom" || value == "doom2")) {
      parsed.game = value == "doom2" ? cairnmill::Game::kDoom2 : cairnmill::Game::kDoom;
    } else {
      return std::nullopt;
    }
  }
  return parsed;
}

int Run(const Arguments& arguments) {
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
  if (arguments.slotFile) {
    SlotTableLoading loading = LoadSlotTable(*arguments.slotFile, state.currentDirectory,
                                             state.levelSlots, state.outputWadName);
    if (!loading.binding) {
      std::fprintf(stderr, "cairnmill: %s\n", loading.error.c_str());
      return 2;
    }
    state.slotFile = std::move(loading.binding);
    state.game = MostSlotsGame(state.slotFile->file);
  }
  if (arguments.game) state.game = *arguments.game;
  TerminalPlatform terminal;
  RunTool(state, terminal.platform());  // ends the process through ExitProgram
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(
        "Fills level slots (E1M1-E3M9, or MAP01-MAP32 for Doom II) from Doom WAD files\n"
        "and writes one PWAD. Run it in a terminal of at least 80 x 25; Alt+X leaves.\n"
        "  --slots FILE  fill the slots and the output name from the slot file FILE\n"
        "                and write them back to it after each Save pWad...\n"
        "  --game GAME   the table to show: doom (E1M1-E3M9) or doom2 (MAP01-MAP32);\n"
        "                with a slot file, the game most of its slots belong to\n",
        stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::fputs("cairnmill " CAIRNMILL_VERSION "\n", stdout);
    return 0;
  }
  const std::optional<Arguments> arguments = ParseArguments(argc, argv);
  if (!arguments) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return Run(*arguments);
  } catch (const std::exception& error) {
    // The terminal was handed back as the stack unwound.
    std::fprintf(stderr, "cairnmill: %s\n", error.what());
    return 1;
  }
}

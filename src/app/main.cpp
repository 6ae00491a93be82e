// The interactive tool: the main screen on the real terminal.
#include <cstdio>
#include <exception>
#include <string_view>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "platform/process_info.h"
#include "platform/terminal/terminal_platform.h"

namespace {

constexpr const char* kUsage = "usage: cairnmill [--help | --version]\n";

int Run() {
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
  TerminalPlatform terminal;
  RunTool(state, terminal.platform());  // ends the process through ExitProgram
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(
        "Fills 27 level slots (E1M1-E3M9) from Doom WAD files and writes one PWAD.\n"
        "Run it in a terminal of at least 80 x 25; Alt+X leaves.\n",
        stdout);
    return 0;
  }
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::fputs("cairnmill " CAIRNMILL_VERSION "\n", stdout);
    return 0;
  }
  if (argc != 1) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  try {
    return Run();
  } catch (const std::exception& error) {
    // The terminal was handed back as the stack unwound.
    std::fprintf(stderr, "cairnmill: %s\n", error.what());
    return 1;
  }
}

/*
 * Wires the terminal's parts into one Platform and checks the standard streams.
 */
#include "platform/terminal/terminal_platform.h"

#include <unistd.h>

namespace cairnmill {

// Members are built in declaration order, so screen_ is ready when keyboard_ reads its settings.
TerminalPlatform::TerminalPlatform()
    : display_(console_, screen_),
      process_(screen_, display_),
      keyboard_(display_, process_, screen_.InputHighBytes(), screen_.EscDelay()),
      platform_{console_, keyboard_, clock_, bell_, display_, process_} {}

bool StandardStreamsAreTerminals() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

}  // namespace cairnmill

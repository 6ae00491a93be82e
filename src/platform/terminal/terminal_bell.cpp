/*
 * Rings through curses' beep(), so curses must already be initialised.
 */
#include "platform/terminal/terminal_bell.h"

#include <curses.h>

namespace cairnmill {

void TerminalBell::Beep() {
  beep();
}

}  // namespace cairnmill

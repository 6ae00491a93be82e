// A WAD core source that includes the real terminal's header, which lives beside the
// platform's own: it must not compile.
#include "platform/terminal/terminal_platform.h"

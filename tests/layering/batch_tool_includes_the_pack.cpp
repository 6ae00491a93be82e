// A batch-tool source may include its own headers and the WAD core's pack module.
#include "cli/cli_messages.h"
#include "wad/pack/pack.h"

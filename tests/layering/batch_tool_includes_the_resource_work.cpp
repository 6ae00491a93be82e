// A batch-tool source that includes the WAD core's resource work, not the pack road: it
// must not compile.
#include "wad/resources/resource_plan.h"

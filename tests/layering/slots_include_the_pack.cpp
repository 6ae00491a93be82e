// A slot planner source that includes the pack road, which calls it: it must not compile.
#include "wad/pack/pack.h"

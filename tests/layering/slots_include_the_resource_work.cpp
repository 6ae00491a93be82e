// A slot planner source that includes the resource work beside it: it must not compile.
#include "wad/resources/resource_plan.h"

// A map information source that includes the slot planner, which reads it: it must not
// compile.
#include "wad/slots/slot_plan.h"

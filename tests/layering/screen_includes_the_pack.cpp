// A screen source may include the prompts, the menus and the WAD core's pack road.
#include "menus/menu_engine.h"
#include "prompts/pwad_builder.h"
#include "wad/pack/pack.h"

// A WAD core source that includes the pack road, which sits on top of it: it must not
// compile.
#include "wad/pack/pack.h"

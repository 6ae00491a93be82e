// A resource, slot or media source may include its own folder, the map information and
// the core; probed with each of the three include sets.
#include "wad/source_levels.h"
#include "wad/umapinfo/umapinfo_document.h"

// A screen source that includes the WAD core's UMAPINFO work, not the pack road: it must
// not compile.
#include "wad/umapinfo/umapinfo_document.h"

// A WAD core source that includes the map information, which sits on it: it must not
// compile.
#include "wad/umapinfo/umapinfo_document.h"

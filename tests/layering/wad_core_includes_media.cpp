// A WAD core source that includes the media work, which sits on it: it must not compile.
#include "wad/media/pack_preview.h"

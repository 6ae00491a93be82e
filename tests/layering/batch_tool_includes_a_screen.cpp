// A batch-tool source that includes a screen header: it must not compile.
#include "screen/palette.h"

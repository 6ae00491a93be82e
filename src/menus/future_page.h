// The Future page: what the author meant to add, shown by the Pwad menu's "Future...".
#pragma once

#include "platform/services.h"

namespace cairnmill {

// Draws over the screen without saving it and returns after any key.
void ShowFuturePage(Platform& platform);

}  // namespace cairnmill

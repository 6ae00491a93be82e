#pragma once

#include <string>

#include "app/app_state.h"
#include "platform/services.h"

namespace cairnmill {

// The " Load file " dialog. Returns the Name field at its full width; blanks only means
// nothing was chosen. May change state.currentDirectory.
std::string LoadFileDialog(AppState& state, Platform& platform);

}  // namespace cairnmill

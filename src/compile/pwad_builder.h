#pragma once

#include "app/app_state.h"
#include "platform/services.h"

namespace cairnmill {

// "Save pWad...": writes the PWAD named by state.outputWadName from the used slots,
// showing the progress window; tidies the names in place.
void BuildPwad(AppState& state, Platform& platform);

}  // namespace cairnmill

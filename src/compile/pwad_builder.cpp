#include "compile/pwad_builder.h"

namespace cairnmill {

// First form: builds nothing.
void BuildPwad(AppState&, Platform&) {}

}  // namespace cairnmill

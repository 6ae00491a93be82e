#include "menus/menu_engine.h"

namespace cairnmill {

void RunMenus(AppState&, Platform&, int16_t&) {}

}  // namespace cairnmill

// The help page of each menu item, shown on F1 in a pull-down menu.
#pragma once

#include <cstdint>

#include "platform/services.h"

namespace cairnmill {

// The help topics, one a menu item; each item's definition names its own.
namespace help_topic {
inline constexpr int16_t kSetPwad = 1;
inline constexpr int16_t kSavePwad = 2;
inline constexpr int16_t kExit = 3;
inline constexpr int16_t kAddPwad = 4;
inline constexpr int16_t kFuture = 5;
}  // namespace help_topic

// Topics 1-3 are the File menu's items, 4 and 5 the Pwad menu's. Draws over the screen
// without saving it and returns after any key; a topic outside 1-5 shows no text lines.
void ShowHelpPage(Platform& platform, int16_t topic);

}  // namespace cairnmill

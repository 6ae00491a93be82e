// The colour scheme by role: every screen sets its colours from here, and the tests check
// cells against the same names. A pair is (foreground, background) in the 16 PC colours.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace cairnmill {

struct ColourPair {
  int foreground;
  int background;

  // The cell attribute the console stores for this pair: background * 16 + foreground.
  constexpr uint8_t Attribute() const { return static_cast<uint8_t>(background * 16 + foreground); }
};

inline void UseColours(Console& console, ColourPair pair) {
  console.SetColors(pair.foreground, pair.background);
}

namespace palette {
inline constexpr ColourPair kDesktop{1, 7};       // the light-shade desktop
inline constexpr ColourPair kMenuBar{0, 7};       // the bar, the menus' boxes, the help line
inline constexpr ColourPair kHotLetter{4, 7};     // a hot letter on the bar or in a menu
inline constexpr ColourPair kSelectedItem{0, 2};  // the selected menu item and title
inline constexpr ColourPair kSelectedHot{4, 2};   // the hot letter of the selected item
inline constexpr ColourPair kSettings{15, 1};     // the settings window and the prompts
inline constexpr ColourPair kPromptField{15, 0};  // a prompt's entry field
inline constexpr ColourPair kDialog{15, 7};       // the Load file dialog's frame
inline constexpr ColourPair kHelp{15, 3};         // a help page's frame and last line
inline constexpr ColourPair kHelpText{0, 3};      // a help page's text
inline constexpr ColourPair kShadow{8, 0};        // every window's shadow
inline constexpr ColourPair kText{7, 0};          // text mode as the tool leaves it
}  // namespace palette

}  // namespace cairnmill

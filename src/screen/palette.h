// The colour scheme by role: every screen sets its colours from here, and the tests check
// cells against the same names. A pair is (foreground, background) in the 16 PC colours,
// and the look the role has on a terminal without colour: the selection reversed, hot
// letters underlined, the place that has the focus in bold.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace cairnmill {

struct ColourPair {
  int foreground;
  int background;
  uint8_t monoLook = mono::kPlain;

  // The cell attribute the console stores for this pair: background * 16 + foreground.
  constexpr uint8_t Attribute() const { return static_cast<uint8_t>(background * 16 + foreground); }
};

inline void UseColours(Console& console, ColourPair pair) {
  console.SetColors(pair.foreground, pair.background, pair.monoLook);
}

namespace palette {
// The looks without colour.
inline constexpr uint8_t kSelection = mono::kReverse;
inline constexpr uint8_t kHot = mono::kUnderline;
inline constexpr uint8_t kFocus = mono::kBold;

// The desktop, the menus and the settings window.
inline constexpr ColourPair kDesktop{1, 7};          // the light-shade desktop
inline constexpr ColourPair kMenuBar{0, 7};          // the bar, the menus' boxes, the help line
inline constexpr ColourPair kHotLetter{4, 7, kHot};  // a hot letter on the bar or in a menu
// The selected menu item and title, and its hot letter.
inline constexpr ColourPair kSelectedItem{0, 2, kSelection};
inline constexpr ColourPair kSelectedHot{4, 2, kSelection | kHot};
inline constexpr ColourPair kSettings{15, 1};             // the settings window and the prompts
inline constexpr ColourPair kPromptField{15, 0, kFocus};  // a prompt's entry field
inline constexpr ColourPair kShadow{8, 0};                // every window's shadow
inline constexpr ColourPair kText{7, 0};                  // text mode as the tool leaves it

// The pages.
inline constexpr ColourPair kHelp{15, 3, kFocus};  // a help page's frame and last line
inline constexpr ColourPair kHelpText{0, 3};       // a help page's text
inline constexpr ColourPair kFuturePage{15, 1};    // the Future page: frame and text

// The Load file dialog: its frame, the labels (the focused place's in white), the Name
// field, the Files list and its selected name, the line of the scroll bar, the listing's
// spec and the info line.
inline constexpr ColourPair kDialog{15, 7, kFocus};
inline constexpr ColourPair kDialogLabel{0, 7};
inline constexpr ColourPair kDialogFocusLabel{15, 7, kFocus};
inline constexpr ColourPair kDialogHotLetter{14, 7, kHot};
inline constexpr ColourPair kNameText{15, 1};
inline constexpr ColourPair kListBox{1, 3};
inline constexpr ColourPair kListName{0, 3};
inline constexpr ColourPair kSelectedFile{15, 2, kSelection | kFocus};
inline constexpr ColourPair kListingLine{3, 1};
// Its buttons: Open and Cancel, the O of Open, "pen" until the focus first moves, the
// button with the focus, and the half-block shadows right of and below a button.
inline constexpr ColourPair kButton{0, 2, kSelection};
inline constexpr ColourPair kButtonHot{14, 2, kSelection | kHot};
inline constexpr ColourPair kButtonFirstWord{11, 2, kSelection};
inline constexpr ColourPair kFocusedButton{15, 2, kSelection | kFocus};
inline constexpr ColourPair kButtonShadowRight{0, 7};
inline constexpr ColourPair kButtonShadowBelow{7, 0};
}  // namespace palette

}  // namespace cairnmill

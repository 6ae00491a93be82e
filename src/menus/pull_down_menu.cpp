/*
 * Holds the layout and items of the two menus as constants and builds the text lines of a menu's
 * box. The engine prints those lines and then writes bars and hot letters over them, so the
 * columns in the tables must agree with the box.
 */
#include "menus/pull_down_menu.h"

#include "platform/console.h"

namespace cairnmill {

namespace {

// The bar starts at column 3, so the p at offset 5 of the first text has its hot column at 8.
constexpr MenuItem kFileItems[] = {
    {3, " Set pWad...    ", 8, 'p', 'P', " Set new pWad to be compiled.", MenuCommand::kSetPwad},
    {4, " Save pWad...   ", 4, 'S', 'S', " Compiles pWad.", MenuCommand::kSavePwad},
    {5, " Exit     ALT+X ", 5, 'x', 'X', " Exits Cairnmill.", MenuCommand::kExit},
};

constexpr MenuItem kPwadItems[] = {
    {3, " Add a pWad...     ", 10, 'A', 'A', " Adds a pWad to compile.", MenuCommand::kAddPwad},
    {4, " Future...         ", 10, 'F', 'F', " What to expect in the future.",
     MenuCommand::kFuture},
};

// The Pwad menu saves one row more than it restores: row 12 lies below its shadow and
// nothing draws there while it is open.
constexpr PullDownMenu kFileMenu{1, 2,          " File ", {1, 1, 23, 10}, {1, 1, 23, 10}, 1,
                                 3, kFileItems, 1};
constexpr PullDownMenu kPwadMenu{2, 8,          " Pwad ", {7, 1, 31, 12}, {7, 1, 31, 11}, 7,
                                 9, kPwadItems, 4};

}  // namespace

std::string PullDownMenu::BoxLine(int index) const {
  // The first item sets the width of the whole box, so bar texts of one menu must be equally long
  // or the right edge breaks.
  const size_t inner = items.front().barText.size();
  std::string line(1, ' ');
  if (index == 0) {
    line += cp437::kTopLeft + std::string(inner, cp437::kHorizontal) + cp437::kTopRight;
  } else if (index == BoxLineCount() - 1) {
    line += cp437::kBottomLeft + std::string(inner, cp437::kHorizontal) + cp437::kBottomRight;
  } else {
    line += cp437::kVertical + std::string(items[index - 1].barText) + cp437::kVertical;
  }
  return line + ' ';
}

const PullDownMenu& MenuByNumber(int16_t number) {
  return number == 2 ? kPwadMenu : kFileMenu;
}

}  // namespace cairnmill

// The two fixed pull-down menus that hang from the menu bar: where each one draws, what it
// saves, and its items with their hot letters, help lines and commands.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screen/text_window.h"

namespace cairnmill {

enum class MenuCommand { kSetPwad, kSavePwad, kExit, kAddPwad, kFuture };

struct MenuItem {
  int row;
  std::string_view barText;
  int hotColumn;  // the hot letter stands on the item's row
  char hotLetter;
  uint8_t key;  // the hot letter upper-cased, as the engine compares it
  std::string_view description;
  MenuCommand command;
};

struct PullDownMenu {
  int16_t number;          // 1 File, 2 Pwad
  int titleColumn;         // the title's leading blank; the hot letter follows it
  std::string_view title;  // " File " or " Pwad "
  ScreenRect saved;        // saved when the menu opens
  ScreenRect restored;     // restored when it is taken down
  int boxColumn;           // the box's first column; its top line is on row 2
  int barColumn;           // the first column of an item's bar
  std::span<const MenuItem> items;
  int16_t firstHelpTopic;  // the help topic of item 1

  int ItemCount() const { return static_cast<int>(items.size()); }
  // The box lines from row 2 down, as printed: a blank, the single-line box, a blank.
  std::string BoxLine(int index) const;
  int BoxLineCount() const { return ItemCount() + 2; }
  // The bottom shadow runs along the row under the box, the side shadow down its right.
  int ShadowRow() const { return 2 + BoxLineCount(); }
  int ShadowLeft() const { return boxColumn + 2; }
  int ShadowRight() const { return boxColumn + BoxWidth() + 1; }
  int BoxWidth() const { return static_cast<int>(items.front().barText.size()) + 4; }
};

const PullDownMenu& MenuByNumber(int16_t number);

}  // namespace cairnmill

// The pull-down menus that hang from the menu bar, each made from its items' text alone:
// an item is its bar text with the hot letter between two '~' (" Set ~p~Wad...    "),
// its help-line description, the command it runs and the help topic F1 shows for it. The
// hot letter's column, the key that runs the item, the item's row, the box, the shadow
// and the rectangle the menu covers all follow from those texts and the number of items,
// so an item is added by one line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "screen/text_window.h"

namespace cairnmill {

enum class MenuCommand { kSetPwad, kSavePwad, kExit, kAddPwad, kFuture };

// A text with one hot letter marked as "~x~", as the menus and the menu bar write them.
class MarkedText {
 public:
  // A text without exactly one marked letter does not compile where it is a constant.
  consteval MarkedText(const char* marked) : marked_(marked) {
    const size_t open = marked_.find('~');
    if (open == std::string_view::npos || open + 2 >= marked_.size() || marked_[open + 2] != '~' ||
        marked_.find('~', open + 3) != std::string_view::npos)
      throw "a menu text marks exactly one hot letter as ~x~";
  }

  // The text as shown, without its marks.
  std::string Shown() const;
  constexpr int Width() const { return static_cast<int>(marked_.size()) - 2; }
  // Where the hot letter stands in the shown text.
  constexpr int HotOffset() const { return static_cast<int>(marked_.find('~')); }
  constexpr char HotLetter() const { return marked_[marked_.find('~') + 1]; }
  // The hot letter upper-cased, as the menus compare a key with it.
  constexpr uint8_t HotKey() const {
    const char c = HotLetter();
    return static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
  }

 private:
  std::string_view marked_;
};

struct MenuItem {
  MarkedText text;
  std::string_view description;  // on the help line while the item is selected
  MenuCommand command;
  int16_t helpTopic;  // the page ShowHelpPage draws for the item
};

class PullDownMenu {
 public:
  // The menu's number on the bar counts from 1; its title starts at titleColumn.
  constexpr PullDownMenu(int16_t number, int titleColumn, MarkedText title,
                         std::span<const MenuItem> items)
      : number_(number), titleColumn_(titleColumn), title_(title), items_(items) {}

  constexpr int16_t Number() const { return number_; }
  constexpr const MarkedText& Title() const { return title_; }
  constexpr int TitleColumn() const { return titleColumn_; }
  constexpr std::span<const MenuItem> Items() const { return items_; }
  constexpr int ItemCount() const { return static_cast<int>(items_.size()); }
  constexpr const MenuItem& Item(int number) const { return items_[number - 1]; }

  // The box hangs from the title's leading blank, one row below the bar; the items'
  // bars start two columns in and the items stand one a row from row 3.
  constexpr int BoxColumn() const { return titleColumn_ - 1; }
  constexpr int BarColumn() const { return BoxColumn() + 2; }
  int BarWidth() const;  // the widest item's
  constexpr int ItemRow(int number) const { return 2 + number; }
  constexpr int HotColumn(int number) const { return BarColumn() + Item(number).text.HotOffset(); }
  // An item's bar as printed: its text padded to the menu's bar width.
  std::string Bar(int number) const;

  // The box lines from row 2 down, as printed: a blank, the single-line box, a blank.
  std::string BoxLine(int index) const;
  int BoxLineCount() const { return ItemCount() + 2; }
  int BoxWidth() const { return BarWidth() + 4; }
  // The bottom shadow runs along the row under the box, the side shadow down its right.
  int ShadowRow() const { return 2 + BoxLineCount(); }
  int ShadowLeft() const { return BoxColumn() + 2; }
  int ShadowRight() const { return BoxColumn() + BoxWidth() + 1; }
  // Every cell the open menu draws on: its title, its box and its shadow. Saved when the
  // menu opens and put back when it is taken down.
  ScreenRect Covered() const;

 private:
  int16_t number_;
  int titleColumn_;
  MarkedText title_;
  std::span<const MenuItem> items_;
};

// The menus in the order the bar shows them.
std::span<const PullDownMenu> MenuBarMenus();
// The menu with this number; numbers past the last name the first.
const PullDownMenu& MenuByNumber(int16_t number);
// The menu bar's text on row 1: the titles from column 2, then blanks to column 80.
std::string MenuBarText();

}  // namespace cairnmill

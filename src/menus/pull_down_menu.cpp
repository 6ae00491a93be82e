/*
 * Holds the menus' items and works out, from their marked texts, where each title, bar, box and
 * shadow goes. The menus are built and checked at compile time into kMenus, which the functions at
 * the end hand out by view or reference, so callers own nothing. A menu's number is its index in
 * kMenus plus one, and lookups depend on that.
 */
#include "menus/pull_down_menu.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "menus/help_pages.h"
#include "platform/console.h"

namespace cairnmill {

namespace {

constexpr MenuItem kFileItems[] = {
    {" Set ~p~Wad...    ", " Set new pWad to be compiled.", MenuCommand::kSetPwad,
     help_topic::kSetPwad},
    {" ~S~ave pWad...   ", " Compiles pWad.", MenuCommand::kSavePwad, help_topic::kSavePwad},
    {" E~x~it     ALT+X ", " Exits Cairnmill.", MenuCommand::kExit, help_topic::kExit},
};

constexpr MenuItem kPwadItems[] = {
    {" ~A~dd a pWad...     ", " Adds a pWad to compile.", MenuCommand::kAddPwad,
     help_topic::kAddPwad},
    {" ~F~uture...         ", " What to expect in the future.", MenuCommand::kFuture,
     help_topic::kFuture},
};

struct MenuDefinition {
  MarkedText title;
  std::span<const MenuItem> items;
};

// The bar from left to right.
constexpr MenuDefinition kDefinitions[] = {
    {" ~F~ile ", kFileItems},
    {" ~P~wad ", kPwadItems},
};

// The titles follow each other from column 2, each with its blank on either side.
constexpr int kFirstTitleColumn = 2;

// Adds up the widths of the titles before this one: " File " starts at column 2 and is 6 wide, so
// " Pwad " starts at column 8.
constexpr int TitleColumnOf(size_t index) {
  int column = kFirstTitleColumn;
  for (size_t i = 0; i < index; ++i) column += kDefinitions[i].title.Width();
  return column;
}

// Expands one constructor call per definition, because PullDownMenu has no default constructor to
// fill an array with first. Index + 1 gives the number that MenuByNumber turns back into an index.
template <size_t... Index>
constexpr std::array<PullDownMenu, sizeof...(Index)> LaidOnTheBar(std::index_sequence<Index...>) {
  return {PullDownMenu(static_cast<int16_t>(Index + 1), TitleColumnOf(Index),
                       kDefinitions[Index].title, kDefinitions[Index].items)...};
}

constexpr std::array kMenus = LaidOnTheBar(std::make_index_sequence<std::size(kDefinitions)>());

// A key runs one item of its menu, and the bar opens one menu a letter.
constexpr bool HotKeysDiffer() {
  for (const MenuDefinition& menu : kDefinitions) {
    // A session starts with item 1 selected and steps through items modulo their count, so an
    // empty menu would read past its items and divide by zero.
    if (menu.items.empty()) return false;
    for (size_t i = 0; i < menu.items.size(); ++i)
      for (size_t j = i + 1; j < menu.items.size(); ++j)
        if (menu.items[i].text.HotKey() == menu.items[j].text.HotKey()) return false;
  }
  for (size_t i = 0; i < std::size(kDefinitions); ++i)
    for (size_t j = i + 1; j < std::size(kDefinitions); ++j)
      if (kDefinitions[i].title.HotKey() == kDefinitions[j].title.HotKey()) return false;
  return true;
}
static_assert(HotKeysDiffer(), "every menu has items, and no two of its hot letters are one key");

}  // namespace

std::string MarkedText::Shown() const {
  std::string shown(marked_);
  const size_t open = shown.find('~');
  // The closing mark goes first, while `open` still gives its place: in " Set ~p~Wad...    " the
  // marks are at 5 and 7, and erasing 5 first would move the other to 6.
  shown.erase(open + 2, 1);
  shown.erase(open, 1);
  return shown;
}

int PullDownMenu::BarWidth() const {
  int width = 0;
  for (const MenuItem& item : items_) width = std::max(width, item.text.Width());
  return width;
}

std::string PullDownMenu::Bar(int number) const {
  std::string bar = Item(number).text.Shown();
  // This only ever pads, since BarWidth is the widest item's width.
  bar.resize(static_cast<size_t>(BarWidth()), ' ');
  return bar;
}

std::string PullDownMenu::BoxLine(int index) const {
  const size_t inner = static_cast<size_t>(BarWidth());
  std::string line(1, ' ');
  if (index == 0) {
    line += cp437::kTopLeft + std::string(inner, cp437::kHorizontal) + cp437::kTopRight;
  } else if (index == BoxLineCount() - 1) {
    line += cp437::kBottomLeft + std::string(inner, cp437::kHorizontal) + cp437::kBottomRight;
  } else {
    line += cp437::kVertical + Bar(index) + cp437::kVertical;
  }
  return line + ' ';
}

ScreenRect PullDownMenu::Covered() const {
  // Left, top, right, bottom. For the File menu, with bars 16 wide, the box starts at column 1 and
  // is 20 wide, so this gives columns 1-22 and rows 1-7. The min and max keep the title inside
  // even if it is wider than its box.
  return {std::min(BoxColumn(), titleColumn_), 1,
          std::max(ShadowRight(), titleColumn_ + title_.Width() - 1), ShadowRow()};
}

std::span<const PullDownMenu> MenuBarMenus() {
  return kMenus;
}

const PullDownMenu& MenuByNumber(int16_t number) {
  // Zero and negative numbers also give the first menu.
  return number >= 1 && static_cast<size_t>(number) <= kMenus.size() ? kMenus[number - 1]
                                                                     : kMenus.front();
}

std::string MenuBarText() {
  std::string bar(kFirstTitleColumn - 1, ' ');
  for (const PullDownMenu& menu : kMenus) bar += menu.Title().Shown();
  bar.resize(Console::kColumns, ' ');
  return bar;
}

}  // namespace cairnmill

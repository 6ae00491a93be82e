#include "menus/menu_engine.h"

#include <string>
#include <string_view>

#include "menus/help_pages.h"
#include "menus/pull_down_menu.h"
#include "platform/text.h"
#include "screen/palette.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

constexpr int kHelpLineRow = 25;
constexpr ScreenRect kHelpLine{1, kHelpLineRow, Console::kColumns, kHelpLineRow};
// " F1 ", " Help " and the bar take 11 cells; the description has the 45 after them.
constexpr size_t kDescriptionWidth = 45;

// Both characters of a key are upper-cased, so an extended key whose scan code is a
// lower-case letter's code takes the code of the capital: Alt+F1 (104) reads as Up (72).
Key UpperCased(Key key) {
  if (key.code >= 'a' && key.code <= 'z') key.code = static_cast<uint8_t>(key.code - 32);
  return key;
}

class MenuSession {
 public:
  MenuSession(const MenuTables& tables, Platform& platform, int16_t& menuNumber)
      : tables_(tables), platform_(platform), console_(platform.console), menuNumber_(menuNumber) {}

  std::optional<MenuCommand> Run() {
    SaveRegion(console_, tables_.screenSave, kHelpLine);
    Open();
    for (;;) {
      Repaint();
      const Key key = tables_.nextKey();
      WriteBar(palette::kMenuBar);
      if (!Act(UpperCased(key))) return chosen_;
    }
  }

 private:
  const PullDownMenu& Menu() const { return MenuByNumber(menuNumber_); }
  const MenuItem& Item() const { return Menu().Item(selected_); }

  // The title shows its hot part (the leading blank and the hot letter) apart from the rest.
  void Open() {
    const PullDownMenu& menu = Menu();
    selected_ = 1;
    SaveRegion(console_, tables_.screenSave, menu.Covered());
    const std::string title = menu.Title().Shown();
    const size_t hotPart = static_cast<size_t>(menu.Title().HotOffset()) + 1;
    UseColours(console_, palette::kSelectedHot);
    console_.WriteAt(1, menu.TitleColumn(), title.substr(0, hotPart));
    UseColours(console_, palette::kSelectedItem);
    console_.Write(title.substr(hotPart));

    UseColours(console_, palette::kMenuBar);
    for (int i = 0; i < menu.BoxLineCount(); ++i)
      console_.WriteAt(2 + i, menu.BoxColumn(), menu.BoxLine(i));
    UseColours(console_, palette::kHotLetter);
    for (int i = 1; i <= menu.ItemCount(); ++i) WriteHotLetter(i);

    DrawShadow(menu);
  }

  // Each shadow cell keeps its character and takes 8 on 0: the bottom row from the left,
  // then the side two cells at a time from the top.
  void DrawShadow(const PullDownMenu& menu) {
    UseColours(console_, palette::kShadow);
    for (int c = menu.ShadowLeft(); c <= menu.ShadowRight(); ++c)
      DarkenCells(console_, menu.ShadowRow(), c, 1);
    for (int r = 3; r <= menu.ShadowRow(); ++r) DarkenCells(console_, r, menu.ShadowRight() - 1, 2);
  }

  void Repaint() {
    WriteHelpLine(Item().description);
    WriteBar(palette::kSelectedItem);
    for (int i = 1; i <= Menu().ItemCount(); ++i) {
      UseColours(console_, i == selected_ ? palette::kSelectedHot : palette::kHotLetter);
      WriteHotLetter(i);
    }
  }

  void WriteHelpLine(std::string_view description) {
    UseColours(console_, palette::kHotLetter);
    console_.WriteAt(kHelpLineRow, 1, " F1 ");
    UseColours(console_, palette::kMenuBar);
    console_.Write(std::string(" Help ") + cp437::kVertical);
    console_.Write(PaddedTo(description, kDescriptionWidth));
  }

  // The selected item's bar.
  void WriteBar(ColourPair colours) {
    UseColours(console_, colours);
    console_.WriteAt(Menu().ItemRow(selected_), Menu().BarColumn(), Menu().Bar(selected_));
  }

  void WriteHotLetter(int number) {
    console_.WriteAt(Menu().ItemRow(number), Menu().HotColumn(number),
                     std::string(1, Menu().Item(number).text.HotLetter()));
  }

  void TakeDown() { RestoreRegion(console_, tables_.screenSave, Menu().Covered()); }

  // Returns false when the menus are to close.
  bool Act(Key key) {
    const int count = Menu().ItemCount();
    if (key.Is(ascii::kEscape)) {
      TakeDown();
      return false;
    }
    if (key.Is(ascii::kEnter)) return Choose(Item().command);
    if (key.IsExtended(scan::kDown)) {
      selected_ = selected_ % count + 1;
    } else if (key.IsExtended(scan::kUp)) {
      selected_ = (selected_ + count - 2) % count + 1;
    } else if (key.IsExtended(scan::kLeft)) {
      SwitchMenu(-1);
    } else if (key.IsExtended(scan::kRight)) {
      SwitchMenu(+1);
    } else if (key.IsExtended(scan::kF1)) {
      TakeDown();
      ShowHelpPage(platform_, Item().helpTopic);
      return false;
    } else if (!key.extended) {
      for (const MenuItem& item : Menu().Items()) {
        if (key.code == item.text.HotKey()) return Choose(item.command);
      }
    }
    return true;
  }

  // Left opens the menu before this one on the bar, Right the one after it; past either
  // end comes the menu at the other.
  void SwitchMenu(int step) {
    const int count = static_cast<int>(MenuBarMenus().size());
    const int index = (Menu().Number() - 1 + step + count) % count;
    TakeDown();
    menuNumber_ = MenuBarMenus()[static_cast<size_t>(index)].Number();
    Open();
  }

  // Every command but Exit takes the menu down first.
  bool Choose(MenuCommand command) {
    if (command != MenuCommand::kExit) TakeDown();
    chosen_ = command;
    return false;
  }

  const MenuTables& tables_;
  Platform& platform_;
  Console& console_;
  int16_t& menuNumber_;
  int selected_ = 1;
  std::optional<MenuCommand> chosen_;
};

}  // namespace

std::optional<MenuCommand> ChooseFromMenus(const MenuTables& tables, Platform& platform,
                                           int16_t& menuNumber) {
  return MenuSession(tables, platform, menuNumber).Run();
}

// Needed apart from TakeDown, whose rectangles end at row 10 or 11 and so leave the last
// description on row 25.
void RestoreHelpLine(Console& console, const ScreenSaveBuffer& screenSave) {
  RestoreRegion(console, screenSave, kHelpLine);
}

}  // namespace cairnmill

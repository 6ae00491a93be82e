#include "menus/menu_engine.h"

#include <string>
#include <string_view>

#include "app/main_screen.h"
#include "app/settings_panel.h"
#include "compile/prompts.h"
#include "compile/pwad_builder.h"
#include "files/load_file_dialog.h"
#include "menus/future_page.h"
#include "menus/help_pages.h"
#include "menus/pull_down_menu.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

constexpr int kHelpLineRow = 25;
constexpr size_t kDescriptionWidth = 45;

// Both characters of a key are upper-cased, so an extended key whose scan code is a
// lower-case letter's code takes the code of the capital: Alt+F1 (104) reads as Up (72).
Key UpperCased(Key key) {
  if (key.code >= 'a' && key.code <= 'z') key.code = static_cast<uint8_t>(key.code - 32);
  return key;
}

std::string PaddedTo(std::string_view text, size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.resize(width, ' ');
  return padded;
}

class MenuSession {
 public:
  MenuSession(AppState& state, Platform& platform, int16_t& menuNumber)
      : state_(state), platform_(platform), console_(platform.console), menuNumber_(menuNumber) {}

  void Run() {
    SaveRegion(console_, state_.screenSave, 1, kHelpLineRow, Console::kColumns, kHelpLineRow);
    Open();
    for (;;) {
      Repaint();
      const Key key = PollKeyWithClock(platform_);
      WriteBar(Item(), 0, 7);
      if (!Act(UpperCased(key))) break;
    }
    Close();
  }

 private:
  const PullDownMenu& Menu() const { return MenuByNumber(menuNumber_); }
  const MenuItem& Item() const { return Menu().items[selected_ - 1]; }

  void Open() {
    const PullDownMenu& menu = Menu();
    selected_ = 1;
    SaveRegion(console_, state_.screenSave, menu.saved.left, menu.saved.top, menu.saved.right,
               menu.saved.bottom);
    console_.SetColors(4, 2);
    console_.WriteAt(1, menu.titleColumn, menu.title.substr(0, 2));
    console_.SetColors(0, 2);
    console_.Write(menu.title.substr(2));

    console_.SetColors(0, 7);
    for (int i = 0; i < menu.BoxLineCount(); ++i)
      console_.WriteAt(2 + i, menu.boxColumn, menu.BoxLine(i));
    console_.SetColors(4, 7);
    for (const MenuItem& item : menu.items) WriteHotLetter(item);

    DrawShadow(menu);
  }

  // Each shadow cell keeps its character and takes 8 on 0: the bottom row from the left,
  // then the side two cells at a time from the top.
  void DrawShadow(const PullDownMenu& menu) {
    console_.SetColors(8, 0);
    for (int c = menu.ShadowLeft(); c <= menu.ShadowRight(); ++c)
      DarkenCells(console_, menu.ShadowRow(), c, 1);
    for (int r = 3; r <= menu.ShadowRow(); ++r) DarkenCells(console_, r, menu.ShadowRight() - 1, 2);
  }

  void Repaint() {
    WriteHelpLine(Item().description);
    WriteBar(Item(), 0, 2);
    for (int i = 1; i <= Menu().ItemCount(); ++i) {
      console_.SetColors(4, i == selected_ ? 2 : 7);
      WriteHotLetter(Menu().items[i - 1]);
    }
  }

  void WriteHelpLine(std::string_view description) {
    console_.SetColors(4, 7);
    console_.WriteAt(kHelpLineRow, 1, " F1 ");
    console_.SetColors(0, 7);
    console_.Write(std::string(" Help ") + cp437::kVertical);
    console_.Write(PaddedTo(description, kDescriptionWidth));
  }

  void WriteBar(const MenuItem& item, int foreground, int background) {
    console_.SetColors(foreground, background);
    console_.WriteAt(item.row, Menu().barColumn, item.barText);
  }

  void WriteHotLetter(const MenuItem& item) {
    console_.WriteAt(item.row, item.hotColumn, std::string(1, item.hotLetter));
  }

  void TakeDown() {
    const ScreenRect& r = Menu().restored;
    RestoreRegion(console_, state_.screenSave, r.left, r.top, r.right, r.bottom);
  }

  // Returns false when the menus are to close.
  bool Act(Key key) {
    const int count = Menu().ItemCount();
    if (key.Is(ascii::kEscape)) {
      TakeDown();
      return false;
    }
    if (key.Is(ascii::kEnter)) return Run(Item().command);
    if (key.IsExtended(scan::kDown)) {
      selected_ = selected_ % count + 1;
    } else if (key.IsExtended(scan::kUp)) {
      selected_ = (selected_ + count - 2) % count + 1;
    } else if (key.IsExtended(scan::kLeft) || key.IsExtended(scan::kRight)) {
      SwitchMenu();
    } else if (key.IsExtended(scan::kF1)) {
      TakeDown();
      ShowHelpPage(platform_, static_cast<int16_t>(Menu().firstHelpTopic + selected_ - 1));
      return false;
    } else if (!key.extended) {
      for (const MenuItem& item : Menu().items) {
        if (key.code == item.key) return Run(item.command);
      }
    }
    return true;
  }

  void SwitchMenu() {
    const int16_t other = menuNumber_ == 1 ? 2 : 1;
    TakeDown();
    menuNumber_ = other;
    Open();
  }

  // Every command but Exit takes the menu down first and ends in the closing step.
  bool Run(MenuCommand command) {
    if (command == MenuCommand::kExit) ExitProgram(platform_);
    TakeDown();
    switch (command) {
      case MenuCommand::kSetPwad:
        AskOutputName(state_, platform_);
        break;
      case MenuCommand::kSavePwad:
        BuildPwad(state_, platform_);
        break;
      case MenuCommand::kAddPwad:
        AddLevel();
        break;
      case MenuCommand::kFuture:
        ShowFuturePage(platform_);
        break;
      case MenuCommand::kExit:
        break;
    }
    return false;
  }

  void AddLevel() {
    const std::string fileName = LoadFileDialog(state_, platform_);
    if (fileName.find_first_not_of(' ') == std::string::npos) return;
    AskTargetSlot(state_, platform_);
    const int16_t targetEpisode = state_.promptEpisode;
    const int16_t targetMission = state_.promptMission;
    AskSourceLevel(state_, platform_);
    LevelSlot& slot = state_.levelSlots.At(targetEpisode, targetMission);
    slot.fileName = fileName;
    slot.sourceEpisode = state_.promptEpisode;
    slot.sourceMission = state_.promptMission;
    // The dialog may have changed directory: the file is opened later from where it was chosen.
    slot.directory = state_.currentDirectory;
  }

  void Close() {
    RestoreRegion(console_, state_.screenSave, 1, kHelpLineRow, Console::kColumns, kHelpLineRow);
    DrawSettingsWindow(console_);
  }

  AppState& state_;
  Platform& platform_;
  Console& console_;
  int16_t& menuNumber_;
  int selected_ = 1;
};

}  // namespace

void RunMenus(AppState& state, Platform& platform, int16_t& menuNumber) {
  MenuSession(state, platform, menuNumber).Run();
}

}  // namespace cairnmill

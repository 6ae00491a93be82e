#include "app/menu_commands.h"

#include <optional>
#include <string>

#include "app/main_screen.h"
#include "app/settings_panel.h"
#include "files/directory_lister.h"
#include "files/load_file_dialog.h"
#include "menus/future_page.h"
#include "menus/menu_engine.h"
#include "platform/dos_names.h"
#include "platform/text.h"
#include "platform/wad_files.h"
#include "prompts/prompts.h"
#include "prompts/pwad_builder.h"
#include "prompts/words_page.h"
#include "wad/wad_names.h"

namespace cairnmill {

namespace {

// "Add a pWad...": a file from the dialog, then the slot it fills and the level it gives.
void AddLevel(AppState& state, Platform& platform) {
  const std::string fileName =
      LoadFileDialog({state.fileTable, state.screenSave, state.currentDirectory}, platform);
  if (IsBlank(fileName)) return;
  const bool doom2 = state.game == Game::kDoom2;
  const LevelAnswer target = doom2 ? AskTargetMap(platform) : AskTargetSlot(platform);
  // A name the list showed opens the file the list showed, even once another file has
  // taken its alias over.
  const std::optional<std::string> listed = ListedPath(state.fileTable, fileName);
  // Under the Doom II table a level of a Doom WAD is asked for as ExMy.
  const bool askMap = doom2 && GameOfLevels(listed.value_or(ResolveDosPath(
                                   state.currentDirectory, TidyWadName(fileName)))) != Game::kDoom;
  const LevelAnswer source = askMap ? AskSourceMap(platform) : AskSourceLevel(platform);
  // The dialog may have changed directory: the file is opened later from where it was chosen.
  LevelSlot& slot = state.levelSlots.At(LevelSlot::LevelOf(target.episode, target.mission));
  FillSlot(slot, fileName, source.episode, source.mission, state.currentDirectory);
  if (listed) slot.realPath = *listed;
}

// "Save pWad...", and after a successful build the slot file of --slots, if any, and
// what the build had to say.
void SavePwad(AppState& state, Platform& platform) {
  std::vector<std::string> words;
  PwadTables tables{state.levelSlots,       state.outputWadName, state.outputDirectory,
                    state.currentDirectory, state.game,          &words};
  if (state.slotFile) {
    // The slot file's pack, as cairnmill-build builds it from the same file; the output
    // goes beside the slot file, wherever the dialog has been.
    tables.packRecipe = [&state] {
      return PackRecipeOf(*state.slotFile, state.levelSlots, state.outputWadName,
                          state.currentDirectory);
    };
  }
  const bool built = BuildPwad(tables, platform);
  // A failed build leaves its error and the key that acknowledges it for the main loop.
  if (!built) return;
  if (state.slotFile) {
    try {
      SaveSlotTable(*state.slotFile, state.levelSlots, state.outputWadName, state.currentDirectory);
    } catch (const WriteError&) {
      ShowCompileFailure(platform, "Error: Can't write slot file!");
      return;
    }
  }
  ShowWordsPage(platform, words);
}

void RunCommand(MenuCommand command, AppState& state, Platform& platform) {
  switch (command) {
    case MenuCommand::kSetPwad:
      AskOutputName(platform, state.outputWadName);
      break;
    case MenuCommand::kSavePwad:
      SavePwad(state, platform);
      break;
    case MenuCommand::kAddPwad:
      AddLevel(state, platform);
      break;
    case MenuCommand::kFuture:
      ShowFuturePage(platform);
      break;
    case MenuCommand::kExit:
      ExitProgram(platform);
  }
}

}  // namespace

void RunMenuSession(AppState& state, Platform& platform, int16_t menuNumber) {
  const MenuTables tables{state.screenSave, [&platform] { return PollKeyWithClock(platform); }};
  if (const std::optional<MenuCommand> command = ChooseFromMenus(tables, platform, menuNumber))
    RunCommand(*command, state, platform);
  // The closing step, whatever the menus did.
  RestoreHelpLine(platform.console, state.screenSave);
  DrawSettingsWindow(platform.console);
}

}  // namespace cairnmill

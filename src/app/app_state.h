// Every table the tool keeps for one run, created empty at start-up and handed to the
// procedures that read and write them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "files/file_table.h"
#include "prompts/level_slots.h"
#include "prompts/slot_table_file.h"
#include "screen/text_window.h"
#include "wad/wad_format.h"

namespace cairnmill {

struct AppState {
  LevelSlotTable levelSlots;
  std::string outputWadName;
  // The directory of the PWAD being written; index 0 is never used, and it grows as needed.
  std::vector<WadDirectoryEntry> outputDirectory;
  ScreenSaveBuffer screenSave;
  FileTable fileTable;
  // The tool's current directory (absolute); the Load file dialog changes it.
  std::string currentDirectory;
  // The slot file of --slots, written back after each successful build; none without it.
  std::optional<SlotFileBinding> slotFile;
  // The table the panel shows and the levels the prompts ask for: Doom unless --game or
  // the slot file says otherwise.
  Game game = Game::kDoom;
};

}  // namespace cairnmill

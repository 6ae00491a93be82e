// "Save pWad...": the build as the interactive tool runs it, with its progress window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services.h"
#include "prompts/level_slots.h"
#include "wad/pack/pack_recipe.h"
#include "wad/wad_format.h"

namespace cairnmill {

// What a build reads and writes.
struct PwadTables {
  LevelSlotTable& slots;       // each used slot's name is tidied in place as the build reaches it
  std::string& outputWadName;  // tidied in place
  // The directory of the PWAD being written; index 0 is never used, and it grows as needed.
  std::vector<WadDirectoryEntry>& outputDirectory;
  // Where the output is written, and where a slot without a directory of its own is read.
  const std::string& currentDirectory;
  // The game whose table the panel shows: each of its slots is reached, used or not.
  Game game = Game::kDoom;
  // What the build has to say besides its progress (a level it skipped, a level its source
  // holds twice), in the batch builder's words; nothing is collected without it.
  std::vector<std::string>* words = nullptr;
  // Under a slot file: the pack it makes of the table, asked for once the names are tidied.
  // The build then plans and writes it as cairnmill-build does (the file's options, every
  // slot, the output beside the slot file), and a failure is said among the words.
  std::function<pack::PackRecipe()> packRecipe = {};
};

// Writes the PWAD named by outputWadName from the used slots, showing the progress window;
// beeps without a name, and shows the error of a failed build until a key is pressed.
// Returns whether the PWAD was written.
bool BuildPwad(const PwadTables& tables, Platform& platform);

// Shows a failure that follows the build in its window, until a key is pressed.
void ShowCompileFailure(Platform& platform, const std::string& message);

}  // namespace cairnmill

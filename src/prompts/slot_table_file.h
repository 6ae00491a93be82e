// The slot file the interactive tool is started with (--slots FILE): read into the slot
// table and the output name at start-up, written back after each successful build. Every
// slot of the file goes into the table, the ones its panel cannot show (E4M1, MAP33) too,
// and every line whose slot did not change is written back as it was.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "prompts/level_slots.h"
#include "wad/pack/pack_recipe.h"
#include "wad/slot_file.h"

namespace cairnmill {

struct SlotFileBinding {
  std::string path;    // the slot file, absolute
  std::string folder;  // its folder, where its relative names start and the output goes
  SlotFile file;       // as read, for writing it back
  // What each slot and the output name meant when read: a slot that still means the same
  // file and level keeps its line.
  std::map<MapName, SlotArgument> cells;
  std::map<MapName, std::string> cellPaths;
};

// Reads the slot file at `path` (relative to `workingDirectory`) into the table and the
// output name, which stays as the file writes it (it names a file in the slot file's
// folder). The error names the file and line.
struct SlotTableLoading {
  std::optional<SlotFileBinding> binding;
  std::optional<std::string> error;  // when there is no binding
};
SlotTableLoading LoadSlotTable(const std::string& path, const std::string& workingDirectory,
                               LevelSlotTable& slots, std::string& outputWadName);

// The game whose table shows the file: the game of the IWAD its "iwad =" line names, when
// that can be read; otherwise the one most of its slots belong to (Doom on a tie).
Game GameOf(const SlotFileBinding& binding);
Game MostSlotsGame(const SlotFile& file);

// The output's path: its name taken from the slot file's folder.
std::string SlotFileOutputPath(const SlotFileBinding& binding, const std::string& outputWadName);

// The pack a Save builds under the slot file: every used slot of the table (one still as
// the file gives it keeps its level name), named as the file writes it; the output beside
// the slot file; the file's options. A level missing from its source skips its slot.
pack::PackRecipe PackRecipeOf(const SlotFileBinding& binding, const LevelSlotTable& slots,
                              const std::string& outputWadName,
                              const std::string& currentDirectory);

// Writes the slots and the output name back to the slot file, replacing it only once the
// new text is complete. Names are found as the build found them and written relative to
// the slot file's folder where they lie under it; a new output name is written as given.
// Throws WriteError.
void SaveSlotTable(const SlotFileBinding& binding, const LevelSlotTable& slots,
                   const std::string& outputWadName, const std::string& currentDirectory);

}  // namespace cairnmill

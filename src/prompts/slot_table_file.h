// The slot file the interactive tool is started with (--slots FILE): read into the 27 slot
// cells and the output name at start-up, written back after each successful build. Slots
// the cells cannot show (MAP01, E4M1, a level from MAP07) are kept and written back as they
// were, and so is every line whose slot did not change.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "prompts/level_slots.h"
#include "wad/slot_file.h"

namespace cairnmill {

struct SlotFileBinding {
  std::string path;                // the slot file, absolute
  std::string folder;              // its folder, where its relative names start
  SlotFile file;                   // as read, for writing it back
  std::vector<SlotArgument> kept;  // the slots no cell shows
  // What each cell and the output name meant when read: a cell that still means the same
  // file and level keeps its line.
  std::map<MapName, SlotArgument> cells;
  std::map<MapName, std::string> cellPaths;
  std::optional<std::string> outputPath;
};

// Reads the slot file at `path` (relative to `workingDirectory`) into the cells and the
// output name. The error names the file and line.
struct SlotTableLoading {
  std::optional<SlotFileBinding> binding;
  std::string error;
};
SlotTableLoading LoadSlotTable(const std::string& path, const std::string& workingDirectory,
                               LevelSlotTable& slots, std::string& outputWadName);

// Writes the cells, the kept slots and the output name back to the slot file, replacing it
// only once the new text is complete. Names are found as the build found them and written
// relative to the slot file's folder where they lie under it. Throws WriteError.
void SaveSlotTable(const SlotFileBinding& binding, const LevelSlotTable& slots,
                   const std::string& outputWadName, const std::string& currentDirectory);

}  // namespace cairnmill

#include "prompts/level_slots.h"

#include "platform/dos_names.h"
#include "wad/wad_names.h"

namespace cairnmill {

void FillSlot(LevelSlot& slot, const std::string& fileName, int16_t sourceEpisode,
              int16_t sourceMission, const std::string& directory) {
  slot.fileName = fileName;
  slot.sourceEpisode = sourceEpisode;
  slot.sourceMission = sourceMission;
  slot.directory = directory;
  // The name as the build completes it, resolved now while the folder's names are the
  // ones the dialog listed.
  slot.realPath = ResolveDosPath(directory, TidyWadName(fileName));
}

}  // namespace cairnmill

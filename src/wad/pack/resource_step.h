// The resources step of a pack: with resources, what each level of the pack uses and its
// own source defines is planned into lumps written after the levels (and the level lumps
// rewritten where a clash was renamed); when strict, what the pack would still lack,
// found before anything is written.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "wad/dehacked_patch.h"
#include "wad/pack/pack_recipe.h"
#include "wad/pwad_writer.h"

namespace cairnmill::pack {

struct ResourceStep {
  std::vector<ExtraLump> lumps;
  std::map<MapName, RewrittenLumps> rewrittenLumps;  // made as they are written
  std::vector<std::string> missing;          // strict: "MAP01: missing flat CMFLATA", one a level
  std::map<std::string, std::string> music;  // slot to the music lump carried for it
  // Slot to the tracks its source's map information names, each to its name in the pack.
  std::map<std::string, std::map<std::string, std::string>> namedMusic;
  // Each name a level's map lumps were rewritten to, a clash renamed:
  // "MAP02 (b.wad:MAP02): texture CMTEXA is CMTEXA01 in the pack".
  std::vector<std::string> renames;
  std::vector<std::string> warnings;  // as ResourcePlan's
  // The slots whose source's DEHACKED the pack carries (a level placing things only that
  // patch defines brings it, with the sprites and sounds it names).
  std::set<std::string> patchedSlots;
  // Those sources' patches, as they were merged into the DEHACKED among `lumps`.
  std::vector<SourcePatch> patches;
};

// The name a file is shown by in messages.
using ShownName = std::function<std::string(const std::string& path)>;

// Throws WadError: for a source or IWAD that cannot be read, an IWAD that is none
// (kNotAnIwad), and resources that cannot be carried (resources::ResourceError and
// ResourceFormatError, DehackedClash for two patches that change one thing otherwise); a
// level not in its source is left to the build to
// report. The sources and the IWAD are read from `sources`, which must keep directories.
ResourceStep PrepareResources(const std::map<MapName, LevelRequest>& requests,
                              const PackOptions& options, const ShownName& shown,
                              SourceTable& sources);

}  // namespace cairnmill::pack

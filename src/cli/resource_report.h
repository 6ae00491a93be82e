// The resource reports of cairnmill-build: --check (per level, what neither the IWAD nor
// the PWAD provides) and the resource columns of --list.
#pragma once

#include <string>
#include <vector>

#include "wad/source_levels.h"

namespace cairnmill::cli {

// Prints one line per level that lacks something, then a summary; returns the exit
// status (1 when something is missing). Throws WadError, resources::ResourceError (the
// IWAD is not one) and resources::ResourceFormatError.
int CheckPack(const std::string& path, const std::string& shown, const std::string& iwadPath,
              const std::string& iwadShown);

// What one level uses, as --list counts it.
struct LevelResources {
  std::string error;  // why the level's resources could not be counted; "" when they were
  size_t textures = 0;
  size_t ownTextures = 0;  // of those, the ones its own WAD defines
  size_t flats = 0;
  size_t ownFlats = 0;
  size_t patches = 0;  // the patches its own textures are made of
  size_t music = 0;    // 1 when its WAD holds the track of the level's name

  // The text listing's column: "  47 textures (3 own), 12 flats (1 own)", "" for a
  // level that uses none.
  std::string Column() const;
};

// For each level of the WAD in directory order, what it uses. Throws WadError and
// ResourceFormatError.
std::vector<LevelResources> ResourceCounts(const std::string& path);

// The IWAD of --iwad as the build read it, refused when it is not one
// (resources::ResourceError).
void RequireIwad(const SourceLevels& iwad, const std::string& shown);

}  // namespace cairnmill::cli

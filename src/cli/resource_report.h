// The resource reports of cairnmill-build: --check (per level, what neither the IWAD nor
// the PWAD provides) and the resource columns of --list.
#pragma once

#include <string>
#include <vector>

#include "wad/source_levels.h"

namespace cairnmill::cli {

// Prints one line per level that lacks something (with `vanilla`, also what breaks the
// original executables' limits), then a summary; returns the exit status (1 when
// something is missing). Throws WadError, resources::ResourceError (the
// IWAD is not one) and resources::ResourceFormatError.
int CheckPack(const std::string& path, const std::string& shown, const std::string& iwadPath,
              const std::string& iwadShown, bool vanilla = false);

// For each level of the WAD in directory order: how many textures and flats it uses and
// how many of them the WAD defines itself ("" for a level that uses none). Throws
// WadError and ResourceFormatError.
std::vector<std::string> ResourceColumns(const std::string& path);

// The IWAD of --iwad as the build read it, refused when it is not one
// (resources::ResourceError).
void RequireIwad(const SourceLevels& iwad, const std::string& shown);

}  // namespace cairnmill::cli

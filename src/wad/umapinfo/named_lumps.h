// The lumps a UMAPINFO names for the engines to load: its music, pictures and skies.
// One the game cannot find makes the engines stop or play and show nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::umapinfo {

// "MAP01: music D_ALPHA", one per named lump that `hasLump` (for music and pictures) or
// `hasTexture` (for skies) does not find.
std::vector<std::string> MissingNamedLumps(
    const Document& document, const std::function<bool(const std::string&)>& hasLump,
    const std::function<bool(const std::string&)>& hasTexture);

}  // namespace cairnmill::umapinfo

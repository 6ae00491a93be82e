// The media step of a pack: the recipe's lump, flat, patch, texture and sky lines made
// into lumps after the levels, the resources and the UMAPINFO lump, before anything is
// written; and the picture of the pack (--preview), drawn from its plan.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wad/pack/pack.h"

namespace cairnmill::pack {

// Converts the recipe's imports in its order and puts them among `lumps`. Returns the
// warnings (a level track no slot plays, a sky without a UMAPINFO lump). Throws WadError:
// kBadImport naming the recipe's line and the file, or the IWAD's failure when its
// tables are read.
std::vector<std::string> AddImports(const PackRecipe& recipe, WorkProgress& progress,
                                    std::vector<ExtraLump>& lumps);

// The PNG of the plan's slots. Throws WadError: kBadMedia for a picture that cannot be
// made, kDamaged for a source that ends early (changed since it was opened).
std::vector<uint8_t> PackPicture(const PackPlan& plan);

}  // namespace cairnmill::pack

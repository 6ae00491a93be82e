// The compatibility level of a pack: what each of its levels needs (its map data, the
// pack's DEHACKED, its UMAPINFO entry's boss actions), the COMPLVL lump that names the
// level the pack is played at, and the warnings where a level needs more.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wad/pack/pack_recipe.h"
#include "wad/pwad_writer.h"

namespace cairnmill::pack {

struct ComplevelStep {
  std::optional<ExtraLump> lump;      // COMPLVL, when the recipe names a level (or auto)
  std::vector<std::string> warnings;  // in the words cairnmill-build prints
};

// `lumps`: the lumps planned after the levels (UMAPINFO, DEHACKED ...). A boss action
// that needs more than vanilla is said even without a level named, as the pack then
// plays otherwise in a vanilla game. Throws WadError for a source that cannot be read.
ComplevelStep PlanComplevel(const PackRecipe& recipe, const std::vector<ExtraLump>& lumps,
                            SourceTable& sources);

}  // namespace cairnmill::pack

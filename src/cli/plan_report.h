// What --dry-run prints, and what --json prints for it and for --list: the facts of a
// build that is not written, and of a WAD's levels.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wad/build_preview.h"
#include "wad/pack/pack_recipe.h"
#include "wad/wad_summary.h"

namespace cairnmill::cli {

// One line a slot, then the lumps after the levels, then the output's size.
std::string PlanText(const pack::PackRecipe& recipe, const BuildPreview& preview);
std::string PlanJson(const pack::PackRecipe& recipe, const BuildPreview& preview);

// `notesUnder` (by level name, given under the copy that is played) and `notesAfter`: the
// lines the text listing prints under the levels and after them.
// `resources`: the resource column of each level, in directory order (may be shorter).
std::string ListingJson(const std::string& shownFile, const WadSummary& summary,
                        const std::map<std::string, std::vector<std::string>>& notesUnder,
                        const std::vector<std::string>& notesAfter,
                        const std::vector<std::string>& resources);

// The version of the JSON's schema: raised only when a member changes meaning or goes.
inline constexpr int kJsonSchema = 1;

}  // namespace cairnmill::cli

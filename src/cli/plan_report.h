// What --dry-run prints, and what --json prints for it and for --list: the facts of a
// build that is not written, and of a WAD's levels.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wad/build_preview.h"
#include "wad/pack/pack_recipe.h"
#include "wad/pack/wad_report.h"
#include "wad/wad_summary.h"

namespace cairnmill::cli {

// One line a slot, then the lumps after the levels, then the output's size.
std::string PlanText(const pack::PackRecipe& recipe, const BuildPreview& preview);
std::string PlanJson(const pack::PackRecipe& recipe, const BuildPreview& preview);

// --list --json for one file: its levels with the lines the text listing prints under
// them and after them (`extras`), each level's counts from `resources` (directory order;
// may be shorter), the compatibility level each needs from `compatibility` (the same), and
// with --umapinfo the file's UMAPINFO entries.
std::string ListingJson(const std::string& shownFile, const WadSummary& summary,
                        const pack::ListExtras& extras,
                        const std::vector<pack::LevelResources>& resources,
                        const std::vector<pack::LevelCompatibility>& compatibility);

// The version of the JSON's schema (docs/cairnmill-build.schema.json): raised with any
// change of a member's meaning, a member that goes or one that comes.
inline constexpr int kJsonSchema = 4;

}  // namespace cairnmill::cli

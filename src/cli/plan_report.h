// What --dry-run prints, and what --json prints for it and for --list: the facts of a
// build that is not written, and of a WAD's levels.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/build_inputs.h"
#include "cli/resource_report.h"
#include "cli/umapinfo_options.h"
#include "wad/build_preview.h"
#include "wad/wad_summary.h"

namespace cairnmill::cli {

// One line a slot, then the lumps after the levels, then the output's size.
std::string PlanText(const BuildInputs& inputs, const BuildPreview& preview);
std::string PlanJson(const BuildInputs& inputs, const BuildPreview& preview);

// --list --json for one file: its levels with the lines the text listing prints under
// them and after them (`extras`), each level's counts from `resources` (directory order;
// may be shorter), and with --umapinfo the file's UMAPINFO entries.
std::string ListingJson(const std::string& shownFile, const WadSummary& summary,
                        const ListExtras& extras, const std::vector<LevelResources>& resources);

// The version of the JSON's schema (docs/cairnmill-build.schema.json): raised with any
// change of a member's meaning, a member that goes or one that comes.
inline constexpr int kJsonSchema = 2;

}  // namespace cairnmill::cli

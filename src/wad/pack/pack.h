// The pack road both tools take: a recipe (pack_recipe.h) is planned once, and the plan
// is what the dry run, the JSON, the make rule and the write all read. Planning reads
// every source once, into the plan's own table, and works out the levels, the resource
// lumps and rewritten map lumps, the UMAPINFO lump, the slot warnings and what is
// missing; writing copies the plan into the PWAD. A front end:
//
//   pack::PackRecipe recipe = ...;            // or pack::GatherRecipe(request, namer)
//   pack::PlanOutcome planned = pack::PlanPack(recipe);  // or (recipe, &importProgress)
//   if (!planned.plan) -> planned.failure->kind says what kind of failure it is
//   planned.plan->warnings, ->missingLevels, ->renames: what to tell the user
//   pack::PackWrite written = pack::WritePack(*planned.plan, path, observer, directory);
//   written.said: every warning, in the order both tools say them
//
// A plan made for a write alone (PlanUse::kWriteOnly) may leave its slot warnings to the
// write, which works them out from the bytes it copies.
//
// A new setting of the pack (one that names no file) touches four files at most: its field
// and its slot-file key (wad/pack_settings.h), its flag with the slot-file line it stands
// for (options/program_options.cpp), the words its value may be (wad/slot_file.cpp; none
// for a yes-or-no setting), and what acts on it (pack.cpp or a step). Beside them: its
// lines in the man page and the shell completions, and, where a message names its flag,
// the key the interactive tool says instead (pack_words.cpp). Both tools carry the
// settings whole, and the recipe's gathering merges them key by key.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "wad/build_preview.h"
#include "wad/pack/pack_recipe.h"
#include "wad/pwad_writer.h"
#include "wad/wad_error.h"
#include "wad/work_progress.h"

namespace cairnmill::pack {

struct PackPlan {
  PackRecipe recipe;
  BuildPlan build;  // the levels, the lumps after them and the rewritten map lumps
  // The warnings, each in the words cairnmill-build prints after "warning: ": a source's
  // map information that cannot be used, and where a level plays otherwise in its slot.
  std::vector<std::string> warnings;
  // Said only when the write succeeds (a failed write names the same cause itself): the
  // UMAPINFO plan could not read a source, so there are no slot warnings and no lump.
  std::optional<std::string> unplanned;
  // The slot warnings are the write's to work out, from the bytes of the levels it copies:
  // `warnings` and `unplanned` are then WritePack's (or WarningsWithoutWrite's), and the
  // plan's `warnings` only those said after the slot warnings.
  bool slotWarningsLeftToWrite = false;
  // The resources renamed in a level's map lumps, a clash renamed, in words for a page
  // (the batch tool does not print them): "MAP02 (b.wad:MAP02): texture CMTEXA is
  // CMTEXA01 in the pack".
  std::vector<std::string> renames;
  // The slots whose level is not in its source (the write fails, or skips them); looked
  // for by a plan for any use (a write finds them itself).
  std::vector<MapName> missingLevels;
  // A strict pack: what the levels need that neither the IWAD nor the pack provides,
  // "MAP01: missing flat CMFLATA", one a level. A plan with any is not written.
  std::vector<std::string> missingResources;

  // The sources as planning read them; the write reads them from here again.
  std::unique_ptr<SourceTable> sources;
};

// The plan, or why there is none: kBadRecipe (RecipeProblem's words), kNotAnIwad, a
// source that cannot be read (kCantRead, kNotAWad, kDamaged, naming it), resources that
// cannot be carried (kResourceClash, kDamaged without a file), a file brought in that
// cannot be read or converted (kBadImport, naming the recipe's line), kOutOfMemory. The
// import warnings follow the others.
struct PlanOutcome {
  std::optional<PackPlan> plan;
  std::optional<WadFailure> failure;  // when there is no plan
};
// What a plan is made for. Planning for a write alone leaves a plain build's slot warnings
// (no resources, no UMAPINFO lump) to the write, which takes the levels' facts from the
// bytes it copies: each map lump is read once.
enum class PlanUse { kAnyUse, kWriteOnly };
// `importProgress` is told as planning reads each file the recipe brings in (they can be
// many, and large).
PlanOutcome PlanPack(const PackRecipe& recipe, WorkProgress* importProgress = nullptr,
                     PlanUse use = PlanUse::kAnyUse);

// What the plan would write, found without writing: the output looked at as a write
// looks at it first (an IWAD is never replaced), then the sources as the writer reads them.
std::optional<WadFailure> PreviewPack(const PackPlan& plan, BuildPreview& preview);

// A write's outcome, and what the build has to say besides a failure, in the order both
// tools say it, each line as cairnmill-build prints it after its name: "warning: " and
// the plan's warnings (a source's map information, the slot rules, the imports), then the
// write's as it came to them (a level held twice, a lump left out, and for a recipe that
// skips them "a.wad: no level E1M9 (for slot E1M1)"), then, when the write succeeded, why
// there are no slot warnings if the plan could not work them out.
struct PackWrite {
  std::optional<WadFailure> failure;
  std::vector<std::string> said;
};

// Writes the plan's PWAD at `writePath` (the recipe's output, or a scratch file that
// stands in for standard output), telling `observer` its progress. kResourcesMissing,
// writing nothing, for a plan that lacks resources; otherwise as WritePwad.
PackWrite WritePack(const PackPlan& plan, const std::string& writePath, BuildObserver& observer,
                    std::vector<WadDirectoryEntry>& directory);
// The plan's warnings, as WritePack says them, for a write that does not happen (its
// output could not be made ready): a plan that left them to the write has them read now.
std::vector<std::string> SaidWithoutWrite(const PackPlan& plan);

// The picture of the pack (the recipe's preview): every slot's map from above in a grid,
// with its slot, the level's name, its source and its warnings, as PNG bytes in `png`.
// A source that cannot be read or that ends early (changed since it was opened), naming
// it; kBadMedia for a picture that cannot be made.
std::optional<WadFailure> DrawPackPicture(const PackPlan& plan, std::vector<uint8_t>& png);

}  // namespace cairnmill::pack

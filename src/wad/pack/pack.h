// The pack road both tools take: a recipe (pack_recipe.h) is planned once, and the plan
// is what the dry run, the JSON, the make rule and the write all read. Planning reads
// every source once, into the plan's own table, and works out the levels, the resource
// lumps and rewritten map lumps, the UMAPINFO lump, the slot warnings and what is
// missing; writing copies the plan into the PWAD. A front end:
//
//   pack::PackRecipe recipe = ...;            // or pack::GatherRecipe(request, namer)
//   pack::PlanOutcome planned = pack::PlanPack(recipe);  // or (recipe, &importObserver)
//   if (!planned.plan) -> planned.failure.error says what kind of failure it is
//   planned.plan->warnings, ->missingLevels, ->renames: what to tell the user
//   WadOutcome written = pack::WritePack(*planned.plan, path, observer, directory);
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
  // The resources renamed in a level's map lumps, a clash renamed, in words for a page
  // (the batch tool does not print them): "MAP02 (b.wad:MAP02): texture CMTEXA is
  // CMTEXA01 in the pack".
  std::vector<std::string> renames;
  // The slots whose level is not in its source (the write fails, or skips them).
  std::vector<MapName> missingLevels;
  // A strict pack: what the levels need that neither the IWAD nor the pack provides,
  // "MAP01: missing flat CMFLATA", one a level. A plan with any is not written.
  std::vector<std::string> missingResources;

  // The sources as planning read them; the write reads them from here again.
  std::unique_ptr<SourceTable> sources;
};

// Told as planning reads each file the recipe brings in (they can be many, and large).
class ImportObserver {
 public:
  virtual ~ImportObserver() = default;
  virtual void Importing(size_t /*done*/, size_t /*count*/, const std::string& /*file*/) {}
};

// The plan, or why there is none: kBadRecipe (RecipeProblem's words), kNotAnIwad, a
// source that cannot be read (kCantRead, kNotAWad, kDamaged, naming it), resources that
// cannot be carried (kResourceClash, kDamaged without a file), a file brought in that
// cannot be read or converted (kBadImport, naming the recipe's line), kOutOfMemory. The
// import warnings follow the others.
struct PlanOutcome {
  std::optional<PackPlan> plan;
  WadOutcome failure;
};
PlanOutcome PlanPack(const PackRecipe& recipe, ImportObserver* importObserver = nullptr);

// What the plan would write, found without writing: the output looked at as a write
// looks at it first (an IWAD is never replaced), then the sources as the writer reads them.
WadOutcome PreviewPack(const PackPlan& plan, BuildPreview& preview);

// Writes the plan's PWAD at `writePath` (the recipe's output, or a scratch file that
// stands in for standard output), telling `observer`. kResourcesMissing, writing
// nothing, for a plan that lacks resources; otherwise as WritePwad.
WadOutcome WritePack(const PackPlan& plan, const std::string& writePath, BuildObserver& observer,
                     std::vector<WadDirectoryEntry>& directory);

// The picture of the pack (the recipe's preview): every slot's map from above in a grid,
// with its slot, the level's name, its source and its warnings, as PNG bytes in `png`.
// A source that cannot be read, naming it; kCantWrite for a picture that cannot be made.
WadOutcome DrawPackPicture(const PackPlan& plan, std::vector<uint8_t>& png);

// The writer's warnings in the words cairnmill-build prints after "warning: ".
std::string LevelDuplicatedWarning(const PackRecipe& recipe, const MapName& target,
                                   const LevelRequest& request, int copies);
std::string LumpLeftOutWarning(const PackRecipe& recipe, const MapName& target,
                               const LevelRequest& request, const LumpName& lump);

}  // namespace cairnmill::pack

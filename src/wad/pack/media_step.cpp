/*
 * Turns the recipe's media lines into lumps and draws the preview picture of a planned pack.
 * Importing gathers the palette, the slot names and a way to fetch the game's lumps, then has the
 * converter change the caller's lump list in place. Drawing plans the slots again for their names
 * and warnings, then reads the levels one by one through the plan's own source table, with one
 * cell per slot.
 */
#include "wad/pack/media_step.h"

#include "wad/media/media_import.h"
#include "wad/media/pack_preview.h"
#include "wad/media/wad_lumps.h"
#include "wad/slots/slot_rules.h"
#include "wad/slots/slot_sources.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::pack {

namespace {

// Empty when the recipe names no IWAD; importing tests for that before it offers the game's lumps.
std::string IwadPath(const PackRecipe& recipe) {
  return recipe.options.iwad ? recipe.options.iwad->path : "";
}

// The name the pack gives a slot's level: its levelname in the UMAPINFO plan.
std::string LevelNameIn(const slots::SlotPlan& plan, const std::string& slot) {
  if (!plan.outcome.umapinfo) return "";
  const umapinfo::MapEntry* entry = plan.outcome.umapinfo->Find(slot);
  const umapinfo::Property* name = entry ? entry->Find("levelname") : nullptr;
  return name && !name->values.empty() ? name->values.front().text : "";
}

}  // namespace

std::vector<std::string> AddImports(const PackRecipe& recipe, WorkProgress& progress,
                                    std::vector<ExtraLump>& lumps) {
  if (recipe.imports.empty()) return {};
  const std::string iwad = IwadPath(recipe);
  // The game's palette and tables are looked up by name: its whole directory is read.
  SourceTable sources(true);
  // A palette from the recipe wins over the game's, but value_or's argument is evaluated either
  // way, so GamePalette runs even then.
  const media::Palette palette =
      media::RecipePalette(recipe.imports).value_or(media::GamePalette(iwad, sources));
  media::ImportContext context{palette, {}, {}, recipe.options.umapinfo};
  for (const PackSlot& slot : recipe.slots) context.slots.push_back(slot.target.Text());
  if (!iwad.empty()) {
    // Holds the local source table by reference, so it may be called only until this function
    // returns.
    context.gameLump = [&sources, iwad](std::string_view name) {
      ScanProgress quiet;
      return sources.Open(iwad, quiet).ReadLastLump(name);
    };
  }
  return media::AddImports(recipe.imports, context, progress, lumps);
}

std::vector<uint8_t> PackPicture(const PackPlan& plan) {
  const PackRecipe& recipe = plan.recipe;
  std::vector<slots::SlotSource> slots;
  for (const PackSlot& slot : recipe.slots) {
    slots.push_back(slots::SlotSource{slot.target, slot.file.path, slot.source, slot.levelName});
  }
  SourceTable& sources = *plan.sources;
  // A second table, as the plan's may have been set up without whole directories, which the
  // palette lookup needs.
  SourceTable game(true);
  // The names as a UMAPINFO lump would give them; the warnings the build itself gives.
  const slots::SlotPlan named =
      slots::PlanSlotsFromSources(slots, true, sources, recipe.options.endAfterLast);
  const slots::SlotPlan built =
      recipe.options.umapinfo ? named : slots::PlanSlotsFromSources(slots, false, sources);
  media::PreviewSheet sheet(recipe.slots.size(), media::GamePalette(IwadPath(recipe), game));
  for (size_t index = 0; index < recipe.slots.size(); ++index) {
    const PackSlot& slot = recipe.slots[index];
    media::PreviewSlot cell;
    cell.slot = slot.target.Text();
    cell.name = LevelNameIn(named, cell.slot);
    // E1M1 of a.wad placed in MAP01 reads "a.wad:E1M1"; its MAP01 placed in MAP01 reads just
    // "a.wad".
    cell.source = slot.file.shown + (slot.source == slot.target ? "" : ":" + slot.source.Text());
    for (const slots::SlotWarning& warning : built.outcome.warnings) {
      if (SlotName(warning.target) == cell.slot) cell.warnings.push_back(warning.message);
    }
    ScanProgress quiet;
    const SourceLevels& source = sources.Open(slot.file.path, quiet);
    // Each map is drawn as it is read; none is kept for the next.
    if (const SourceLevel* level = source.Last(slot.source)) {
      const media::LevelLines lines(source.Source(), *level);
      sheet.Draw(index, cell, &lines);
    } else {
      // A missing level still gets its cell, so the sheet shows each slot of the recipe.
      cell.note = "level not found";
      sheet.Draw(index, cell, nullptr);
    }
  }
  return sheet.Png();
}

}  // namespace cairnmill::pack

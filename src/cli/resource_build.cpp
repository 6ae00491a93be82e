/*
 * Gathers the levels a build asks for, plans the resources that go with them, and hands back the
 * music, the extra lumps, the rewritten map lumps and the lines on what is missing. A Preparation
 * serves one call: its constructor loads the IWAD if a path is given, then Run collects the
 * levels, makes the plan and applies its renames. levels_, targets_ and the plan's rewrites are
 * matched by index, so they must stay in step. Loaded WADs stay in loaded_ until the call ends,
 * because the collected levels point to their catalogues.
 */
#include "cli/resource_build.h"

#include <memory>
#include <optional>

#include "wad/resources/resource_check.h"
#include "wad/resources/resource_plan.h"
#include "wad/resources/wad_levels.h"

namespace cairnmill::cli {

namespace {

using resources::LevelSource;
using resources::ResourceCatalog;
using resources::WadIndex;

class Preparation {
 public:
  Preparation(const ResourceOptions& options, const std::string& iwadPath, const ShownName& shown,
              SourceTable& sources)
      : options_(options), shown_(shown), sources_(sources) {
    // This load has to come first: iwad_ is still null here, so the IWAD's own catalogue gets no
    // outside patch names, while the WADs loaded after it get the IWAD's.
    if (!iwadPath.empty()) iwad_ = &Load(iwadPath).catalog;
  }

  ResourceStep Run(const std::map<MapName, LevelRequest>& requests) {
    CollectLevels(requests);
    resources::ResourcePlan plan;
    if (options_.withResources) {
      plan = resources::PlanResources(
          levels_, resources::GameResources{iwad_, iwad_ ? shown_(iwad_->Name()) : ""},
          options_.renameClashes);
    }
    ResourceStep step;
    step.music = plan.music;
    // Looked at before the plan's lumps are handed on.
    if (options_.strict) step.missing = Missing(plan);
    // The bound is the plan's count, not the levels', so a plan that was never made leaves the
    // source lumps as they are.
    for (size_t i = 0; i < plan.rewrites.size(); ++i) {
      if (!plan.rewrites[i].Empty())
        ApplyRenames(levels_[i].lumps, plan.rewrites[i], targets_[i], step);
    }
    for (resources::OutputLump& lump : plan.lumps) {
      step.lumps.push_back(ExtraLump{MakeLumpName(lump.name), std::move(lump.bytes)});
    }
    return step;
  }

 private:
  void CollectLevels(const std::map<MapName, LevelRequest>& requests) {
    for (const auto& [target, request] : requests) {
      LoadedWad& source = Load(request.path);
      const resources::WadLevel* level = resources::LastLevel(source.Levels(), request.source);
      if (level == nullptr) continue;  // the build says the level is missing
      levels_.push_back(LevelSource{target.Text(), request.source.Text(), shown_(request.path),
                                    &source.catalog,
                                    resources::ReadLevelLumps(source.index, *level)});
      // Pushed only together with levels_, after the skip above, so that a level not found does
      // not shift the slots of those behind it.
      targets_.push_back(target);
    }
  }

  // What each level, rewritten as the plan says, needs that the game and the plan lack.
  std::vector<std::string> Missing(const resources::ResourcePlan& plan) const {
    std::vector<std::string> lines;
    // Dereferences iwad_, so strict may be set only when an IWAD path was given;
    // ResourceOptionsError refuses --strict without --iwad.
    const resources::ProvidedResources provided = resources::ProvidedBy(plan, *iwad_);
    for (size_t i = 0; i < levels_.size(); ++i) {
      const auto missing = resources::FindMissing(
          resources::ReadUsage(RenamedLumps(levels_[i].lumps, plan, i)), provided);
      if (!missing.Empty()) {
        lines.push_back(targets_[i].Text() + ": missing " + resources::DescribeMissing(missing));
      }
    }
    return lines;
  }

  struct LoadedWad {
    LoadedWad(const SourceLevels& source, const std::vector<std::string>* pnames)
        : index(source), catalog(index, pnames) {}
    // Found when a slot first asks: the IWAD is often only the game.
    const std::vector<resources::WadLevel>& Levels() {
      if (!levels) levels = resources::LevelsOf(index);
      return *levels;
    }
    // Must stay declared before catalog, which is built from it: members are initialised in order
    // of declaration.
    WadIndex index;
    ResourceCatalog catalog;
    std::optional<std::vector<resources::WadLevel>> levels;
  };

  // Loads a path once and then returns the same object, so two slots that take levels from one
  // file share its index and catalogue. The lookup puts an empty pointer in the map before the
  // file is opened; a format error removes it again and is rethrown with the shown name in front.
  LoadedWad& Load(const std::string& path) {
    std::unique_ptr<LoadedWad>& wad = loaded_[path];
    if (wad) return *wad;
    try {
      ScanProgress quiet;
      wad = std::make_unique<LoadedWad>(sources_.Open(path, quiet),
                                        iwad_ ? &iwad_->Pnames() : nullptr);
    } catch (const resources::ResourceFormatError& error) {
      loaded_.erase(path);
      throw resources::ResourceFormatError(shown_(path) + ": " + error.what());
    }
    return *loaded_[path];
  }

  static resources::LevelLumps RenamedLumps(const resources::LevelLumps& lumps,
                                            const resources::ResourcePlan& plan, size_t i) {
    if (plan.rewrites.size() <= i || plan.rewrites[i].Empty()) return lumps;
    return resources::Renamed(lumps, plan.rewrites[i].textures, plan.rewrites[i].flats);
  }

  static void ApplyRenames(const resources::LevelLumps& lumps,
                           const resources::LevelRewrite& rewrite, const MapName& target,
                           ResourceStep& step) {
    const resources::LevelLumps renamed =
        resources::Renamed(lumps, rewrite.textures, rewrite.flats);
    auto& rewritten = step.rewrittenLumps[target];
    // A UDMF level keeps its texture and flat names in one text lump. The binary formats keep wall
    // textures in SIDEDEFS and flats in SECTORS, so both are stored even if only one kind was
    // renamed.
    if (lumps.format == resources::MapFormat::kUdmf) {
      rewritten["TEXTMAP"] = renamed.textmap;
    } else {
      rewritten["SIDEDEFS"] = renamed.sidedefs;
      rewritten["SECTORS"] = renamed.sectors;
    }
  }

  const ResourceOptions& options_;
  const ShownName& shown_;
  SourceTable& sources_;
  std::map<std::string, std::unique_ptr<LoadedWad>> loaded_;
  const ResourceCatalog* iwad_ = nullptr;
  std::vector<LevelSource> levels_;  // the build's levels found in their sources
  std::vector<MapName> targets_;     // and the slot of each
};

}  // namespace

ResourceStep PrepareResources(const std::map<MapName, LevelRequest>& requests,
                              const ResourceOptions& options, const std::string& iwadPath,
                              const ShownName& shown, SourceTable& sources) {
  return Preparation(options, iwadPath, shown, sources).Run(requests);
}

}  // namespace cairnmill::cli

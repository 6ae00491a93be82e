#include "wad/pack/pack.h"

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <utility>

#include "wad/pack/media_step.h"
#include "wad/pack/resource_step.h"
#include "wad/slots/slot_rules.h"
#include "wad/umapinfo/pack_sources.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::pack {

namespace {

std::map<MapName, LevelRequest> RequestsOf(const PackRecipe& recipe) {
  std::map<MapName, LevelRequest> requests;
  for (const PackSlot& slot : recipe.slots) {
    requests.emplace(slot.target, LevelRequest{slot.file.path, slot.source});
  }
  return requests;
}

// The writer's plan for the recipe's levels.
BuildPlan LevelsOf(const PackRecipe& recipe) {
  BuildPlan plan;
  const std::map<MapName, LevelRequest> requests = RequestsOf(recipe);
  for (const PackSlot& slot : recipe.slots) plan.targets.push_back(slot.target);
  plan.requests = [requests](const MapName& target) -> std::optional<LevelRequest> {
    return requests.at(target);
  };
  plan.missingLevelFails = recipe.missingLevelFails;
  return plan;
}

// Whether a name is a lump of the pack so far, one an import brings, or one of the
// IWAD's (whose directory is read the first time a name is asked about).
class TakenNames {
 public:
  TakenNames(const PackRecipe& recipe, const BuildPlan& build) : recipe_(recipe), build_(build) {}

  bool operator()(const std::string& name) {
    const uint64_t key = LookupKey(MakeLumpName(name));
    for (const ExtraLump& lump : build_.extraLumps)
      if (LookupKey(lump.name) == key) return true;
    for (const media::ImportLine& line : recipe_.imports)
      if (LookupKey(MakeLumpName(line.name)) == key) return true;
    return IwadNames().contains(key);
  }

 private:
  // An IWAD that cannot be read is named by the steps that need it.
  const std::set<uint64_t>& IwadNames() {
    if (iwadNames_ || !recipe_.options.iwad) return iwadNames_ ? *iwadNames_ : none_;
    iwadNames_.emplace();
    try {
      SourceWad iwad(recipe_.options.iwad->path);
      while (!iwad.AtEnd()) iwadNames_->insert(LookupKey(iwad.NextEntry().lumpName));
    } catch (const WadError&) {
    }
    return *iwadNames_;
  }

  const PackRecipe& recipe_;
  const BuildPlan& build_;
  std::optional<std::set<uint64_t>> iwadNames_;
  const std::set<uint64_t> none_;
};

class Planner {
 public:
  Planner(const PackRecipe& recipe, ImportObserver& importObserver)
      : recipe_(recipe), importObserver_(importObserver) {}

  PackPlan Run() {
    PackPlan plan;
    plan.recipe = recipe_;
    plan.build = LevelsOf(recipe_);
    const PackOptions& options = recipe_.options;
    // Every source is read once, for the plans and the writing alike; the resource work
    // looks lumps up anywhere in them.
    plan.sources = std::make_unique<SourceTable>(options.withResources || options.strict);
    plan.build.sources = plan.sources.get();
    // The resources first: a track they carry is the one UMAPINFO names for its slot.
    CarriedMusic music;
    if (options.withResources || options.strict) AddResources(plan, music);
    PlanUmapinfo(plan, music);
    FindMissingLevels(plan);
    // Last: a sky names its texture in the UMAPINFO lump, and an import may replace a lump
    // planned before it.
    for (std::string& warning : AddImports(recipe_, importObserver_, plan.build.extraLumps)) {
      plan.warnings.push_back(std::move(warning));
    }
    return plan;
  }

 private:
  std::string Shown(const std::string& path) const { return recipe_.Shown(path); }

  // How many episodes the game's new-game menu offers: three for a Doom IWAD without
  // E4M1, else four. The IWAD is looked into only when a UMAPINFO lump is written and the
  // pack fills a slot of episode four.
  int MenuEpisodes(SourceTable& sources) const {
    const PackOptions& options = recipe_.options;
    const auto fillsEpisodeFour = [](const PackSlot& slot) {
      return slot.target.IsEpisodic() && slot.target.Episode() == 4;
    };
    if (!options.umapinfo || !options.iwad ||
        std::none_of(recipe_.slots.begin(), recipe_.slots.end(), fillsEpisodeFour))
      return 4;
    ScanProgress quiet;
    const SourceLevels& game = sources.Open(options.iwad->path, quiet);
    return game.Last(*MapName::Parse("E4M1")) == nullptr && game.Last(*MapName::Parse("E1M1")) ? 3
                                                                                               : 4;
  }

  // The tracks the resources carry: under each slot's own name, and the ones its source's
  // map information names, each under its name in the pack.
  struct CarriedMusic {
    std::map<std::string, std::string> slotTracks;
    std::map<std::string, std::map<std::string, std::string>> namedTracks;
  };

  void AddResources(PackPlan& plan, CarriedMusic& music) const {
    const ShownName shown = [this](const std::string& path) { return Shown(path); };
    ResourceStep step =
        PrepareResources(RequestsOf(recipe_), recipe_.options, shown, *plan.sources);
    plan.missingResources = std::move(step.missing);
    plan.renames = std::move(step.renames);
    for (ExtraLump& lump : step.lumps) plan.build.extraLumps.push_back(std::move(lump));
    plan.build.rewrittenLumps = std::move(step.rewrittenLumps);
    music.slotTracks = std::move(step.music);
    music.namedTracks = std::move(step.namedMusic);
  }

  // The slot warnings, and the UMAPINFO lump when asked for. A source that cannot be read
  // fails the write itself, which reports it; should the write not fail, it is said.
  void PlanUmapinfo(PackPlan& plan, const CarriedMusic& music) const {
    std::vector<umapinfo::SlotSource> slots;
    for (const PackSlot& slot : recipe_.slots) {
      umapinfo::SlotSource source{slot.target, slot.file.path, slot.source, slot.levelName};
      if (const auto carried = music.slotTracks.find(slot.target.Text());
          carried != music.slotTracks.end()) {
        source.carriedMusic = carried->second;
      }
      if (const auto named = music.namedTracks.find(slot.target.Text());
          named != music.namedTracks.end()) {
        source.namedMusic = named->second;
      }
      slots.push_back(std::move(source));
    }
    umapinfo::PackPlan planned;
    try {
      TakenNames taken(recipe_, plan.build);
      planned = umapinfo::PlanPackFromSources(slots, recipe_.options.umapinfo, *plan.sources,
                                              recipe_.options.endAfterLast, std::ref(taken),
                                              MenuEpisodes(*plan.sources));
    } catch (const WadError& error) {
      plan.unplanned =
          Shown(error.File()) + ": " + error.what() + "; no slot warnings and no UMAPINFO";
      return;
    }
    for (const umapinfo::SourceNote& note : planned.sourceNotes) {
      plan.warnings.push_back(Shown(note.path) + ": " + note.message);
    }
    for (const umapinfo::SlotWarning& warning : planned.outcome.warnings) {
      plan.warnings.push_back(umapinfo::SlotName(warning.target) + " (" + Shown(warning.file) +
                              ":" + umapinfo::SlotName(warning.source) + "): " + warning.message);
    }
    if (planned.outcome.umapinfo) {
      const std::string text = umapinfo::Write(*planned.outcome.umapinfo);
      plan.build.extraLumps.push_back(
          ExtraLump{MakeLumpName("UMAPINFO"), {text.begin(), text.end()}});
    }
    for (ExtraLump& picture : planned.pictures) plan.build.extraLumps.push_back(std::move(picture));
  }

  // A source that cannot be read is left to the write, which names it.
  void FindMissingLevels(PackPlan& plan) const {
    for (const PackSlot& slot : recipe_.slots) {
      try {
        ScanProgress quiet;
        if (plan.sources->Open(slot.file.path, quiet).Last(slot.source) == nullptr) {
          plan.missingLevels.push_back(slot.target);
        }
      } catch (const WadError&) {
      }
    }
  }

  const PackRecipe& recipe_;
  ImportObserver& importObserver_;
};

}  // namespace

PlanOutcome PlanPack(const PackRecipe& recipe, ImportObserver* importObserver) {
  if (const std::optional<std::string> problem = RecipeProblem(recipe)) {
    return {std::nullopt, WadOutcome{WadErrorKind::kBadRecipe, "", *problem}};
  }
  try {
    ImportObserver quiet;
    return {Planner(recipe, importObserver != nullptr ? *importObserver : quiet).Run(), {}};
  } catch (const WadError& error) {
    return {std::nullopt, WadOutcome::Of(error)};
  } catch (const std::bad_alloc&) {
    return {std::nullopt, WadOutcome{WadErrorKind::kOutOfMemory, "", "out of memory"}};
  }
}

WadOutcome PreviewPack(const PackPlan& plan, BuildPreview& preview) {
  if (!plan.recipe.toStandardOutput) {
    const WadOutcome outcome = CheckReplaceableOutput(plan.recipe.output.path);
    if (!outcome.Ok()) return outcome;
  }
  ScanProgress quiet;
  return PreviewPwad(plan.build, quiet, preview);
}

WadOutcome WritePack(const PackPlan& plan, const std::string& writePath, BuildObserver& observer,
                     std::vector<WadDirectoryEntry>& directory) {
  if (!plan.missingResources.empty()) {
    return WadOutcome{WadErrorKind::kResourcesMissing, "",
                      plan.recipe.output.shown + ": " + plan.missingResources.front()};
  }
  return WritePwad(writePath, plan.build, observer, directory);
}

WadOutcome DrawPackPicture(const PackPlan& plan, std::vector<uint8_t>& png) {
  try {
    png = PackPicture(plan);
    return {};
  } catch (const WadError& error) {
    return WadOutcome::Of(error);
  } catch (const std::bad_alloc&) {
    return WadOutcome{WadErrorKind::kOutOfMemory, "", "out of memory"};
  } catch (const std::runtime_error& error) {
    return WadOutcome{WadErrorKind::kCantWrite, "", error.what()};
  }
}

std::string LevelDuplicatedWarning(const PackRecipe& recipe, const MapName& target,
                                   const LevelRequest& request, int copies) {
  return recipe.Shown(request.path) + " holds level " + request.source.Text() + " " +
         std::to_string(copies) + " times; the last, which engines play, goes into " +
         target.Text();
}

std::string LumpLeftOutWarning(const PackRecipe& recipe, const MapName& target,
                               const LevelRequest& request, const LumpName& lump) {
  return "level " + request.source.Text() + " of " + recipe.Shown(request.path) + " (for " +
         target.Text() + "): lump " + PrintableName(lump) + " is not carried";
}

}  // namespace cairnmill::pack

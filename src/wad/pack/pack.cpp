#include "wad/pack/pack.h"

#include <algorithm>
#include <functional>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "wad/dehacked_patch.h"
#include "wad/music_names.h"
#include "wad/pack/complevel_step.h"
#include "wad/pack/media_step.h"
#include "wad/pack/resource_step.h"
#include "wad/pack/wad_report.h"
#include "wad/slots/slot_rules.h"
#include "wad/slots/slot_sources.h"
#include "wad/slots/source_info.h"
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

// The writer's plan for the recipe's levels, and the slots it reaches without one.
BuildPlan LevelsOf(const PackRecipe& recipe) {
  BuildPlan plan;
  const std::map<MapName, LevelRequest> requests = RequestsOf(recipe);
  std::set<MapName> targets(recipe.reachedTargets.begin(), recipe.reachedTargets.end());
  for (const PackSlot& slot : recipe.slots) targets.insert(slot.target);
  plan.targets.assign(targets.begin(), targets.end());
  plan.requests = [requests](const MapName& target) -> std::optional<LevelRequest> {
    const auto found = requests.find(target);
    if (found == requests.end()) return std::nullopt;
    return found->second;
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
    for (const ImportLine& line : recipe_.imports)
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

// The tracks the resources carry: under each slot's own name, and the ones its source's
// map information names, each under its name in the pack; and the slots whose source's
// DEHACKED they carry.
struct CarriedMusic {
  std::map<std::string, std::string> slotTracks;
  std::map<std::string, std::map<std::string, std::string>> namedTracks;
  std::set<std::string> patchedSlots;
  std::vector<SourcePatch> patches;  // those sources' patches
};

// The game's New Game menu: three episodes for a Doom IWAD without E4M1, else four, with
// Freedoom's names where the IWAD is Freedoom's. The IWAD is looked into only when a
// UMAPINFO lump is written for a Doom pack, which may give the lump episode entries.
slots::GameMenu MenuOfTheGame(const PackRecipe& recipe, SourceTable& sources) {
  const PackOptions& options = recipe.options;
  const auto episodic = [](const PackSlot& slot) { return slot.target.IsEpisodic(); };
  slots::GameMenu menu;
  if (!options.umapinfo || !options.iwad ||
      std::none_of(recipe.slots.begin(), recipe.slots.end(), episodic))
    return menu;
  ScanProgress quiet;
  const SourceLevels& game = sources.Open(options.iwad->path, quiet);
  if (game.Last(*MapName::Parse("E4M1")) == nullptr && game.Last(*MapName::Parse("E1M1")))
    menu.episodes = 3;
  SourceWad iwad(options.iwad->path);
  const uint64_t freedoom = LookupKey(MakeLumpName("FREEDOOM"));
  while (!iwad.AtEnd() && !menu.freedoom)
    menu.freedoom = LookupKey(iwad.NextEntry().lumpName) == freedoom;
  return menu;
}

// The slot warnings, in the words cairnmill-build prints, and the UMAPINFO lump and the
// pictures it names when one is asked for.
struct SlotPlan {
  std::vector<std::string> warnings;
  std::optional<std::string> unplanned;  // as PackPlan's
  std::vector<ExtraLump> lumps;          // the UMAPINFO lump first
};

// A source that cannot be read fails the write itself, which reports it; should the write
// not fail, it is said. The facts `copied` took of levels as they were written are not
// read again.
SlotPlan PlanSlots(const PackRecipe& recipe, const BuildPlan& build, SourceTable& sources,
                   const CarriedMusic& music, const slots::CopiedLevelFacts* copied) {
  std::vector<slots::SlotSource> slots;
  for (const PackSlot& slot : recipe.slots) {
    slots::SlotSource source{slot.target, slot.file.path, slot.source, slot.levelName};
    source.musicCarried = recipe.options.withResources;
    if (const auto carried = music.slotTracks.find(slot.target.Text());
        carried != music.slotTracks.end()) {
      source.carriedMusic = carried->second;
    }
    if (const auto named = music.namedTracks.find(slot.target.Text());
        named != music.namedTracks.end()) {
      source.namedMusic = named->second;
    }
    source.patchCarried = music.patchedSlots.contains(slot.target.Text());
    slots.push_back(std::move(source));
  }
  SlotPlan said;
  slots::SlotPlan planned;
  try {
    TakenNames taken(recipe, build);
    planned = slots::PlanSlotsFromSources(slots, recipe.options.umapinfo, sources,
                                          recipe.options.endAfterLast, std::ref(taken),
                                          MenuOfTheGame(recipe, sources), copied);
  } catch (const WadError& error) {
    said.unplanned =
        recipe.Shown(error.File()) + ": " + error.what() + "; no slot warnings and no UMAPINFO";
    return said;
  }
  for (const slots::SourceNote& note : planned.sourceNotes) {
    said.warnings.push_back(recipe.Shown(note.path) + ": " + note.message);
  }
  for (const slots::SlotWarning& warning : planned.outcome.warnings) {
    said.warnings.push_back(SlotName(warning.target) + " (" + recipe.Shown(warning.file) + ":" +
                            SlotName(warning.source) + "): " + warning.message);
  }
  if (planned.outcome.umapinfo) {
    const std::string text = umapinfo::Write(*planned.outcome.umapinfo);
    said.lumps.push_back(ExtraLump{MakeLumpName("UMAPINFO"), {text.begin(), text.end()}});
  }
  for (ExtraLump& picture : planned.pictures) said.lumps.push_back(std::move(picture));
  return said;
}

// A plain build's slot warnings can wait for the write, which shows it the levels' bytes:
// nothing else planned needs the levels' facts.
bool SlotWarningsCanWait(const PackRecipe& recipe, PlanUse use) {
  const PackOptions& options = recipe.options;
  return use == PlanUse::kWriteOnly && !options.umapinfo && !options.withResources &&
         !options.strict;
}

class Planner {
 public:
  Planner(const PackRecipe& recipe, WorkProgress& importProgress, PlanUse use)
      : recipe_(recipe), importProgress_(importProgress), use_(use) {}

  PackPlan Run() {
    PackPlan plan;
    plan.recipe = recipe_;
    plan.build = LevelsOf(recipe_);
    const PackOptions& options = recipe_.options;
    // Every source is read once, for the plans and the writing alike; the resource work
    // looks lumps up anywhere in them.
    plan.sources = std::make_unique<SourceTable>(options.withResources || options.strict);
    plan.build.sources = plan.sources.get();
    // The game named is the game's main file, whether or not anything needs it yet.
    if (options.iwad)
      RequireIwad(plan.sources->OpenHeader(options.iwad->path), options.iwad->shown);
    // The resources first: a track they carry is the one UMAPINFO names for its slot.
    CarriedMusic music;
    if (options.withResources || options.strict) AddResources(plan, music);
    if (SlotWarningsCanWait(recipe_, use_)) {
      plan.slotWarningsLeftToWrite = true;
    } else {
      PlanUmapinfo(plan, music);
    }
    if (use_ == PlanUse::kAnyUse) FindMissingLevels(plan);
    // Last: a sky names its texture in the UMAPINFO lump, and an import may replace a lump
    // planned before it.
    for (std::string& warning : AddImports(recipe_, importProgress_, plan.build.extraLumps)) {
      plan.warnings.push_back(std::move(warning));
    }
    MergeRecipePatch(plan, music.patches);
    SayImportedTracks(plan);
    AddComplevel(plan);
    return plan;
  }

 private:
  std::string Shown(const std::string& path) const { return recipe_.Shown(path); }

  void AddResources(PackPlan& plan, CarriedMusic& music) const {
    const ShownName shown = [this](const std::string& path) { return Shown(path); };
    ResourceStep step =
        PrepareResources(RequestsOf(recipe_), recipe_.options, shown, *plan.sources);
    plan.missingResources = std::move(step.missing);
    plan.renames = std::move(step.renames);
    for (std::string& warning : step.warnings) plan.warnings.push_back(std::move(warning));
    for (ExtraLump& lump : step.lumps) plan.build.extraLumps.push_back(std::move(lump));
    plan.build.rewrittenLumps = std::move(step.rewrittenLumps);
    music.slotTracks = std::move(step.music);
    music.namedTracks = std::move(step.namedMusic);
    music.patchedSlots = std::move(step.patchedSlots);
    music.patches = std::move(step.patches);
  }

  // The slot warnings, and the UMAPINFO lump when asked for.
  void PlanUmapinfo(PackPlan& plan, const CarriedMusic& music) const {
    SlotPlan said = PlanSlots(recipe_, plan.build, *plan.sources, music, nullptr);
    for (std::string& warning : said.warnings) plan.warnings.push_back(std::move(warning));
    plan.unplanned = std::move(said.unplanned);
    for (ExtraLump& lump : said.lumps) plan.build.extraLumps.push_back(std::move(lump));
  }

  // A DEHACKED the recipe brings in joins the sources' patches the resources carry, as one
  // of theirs: the import alone would replace them, and the things the levels place would
  // go undefined without a word. A change it makes otherwise than a source stops the build
  // (DehackedClash), naming its line and that source.
  void MergeRecipePatch(PackPlan& plan, const std::vector<SourcePatch>& carried) const {
    if (carried.empty()) return;
    const auto line =
        std::find_if(recipe_.imports.begin(), recipe_.imports.end(), [](const ImportLine& line) {
          return line.kind == ImportKind::kLump && line.name == "DEHACKED";
        });
    if (line == recipe_.imports.end()) return;
    for (ExtraLump& lump : plan.build.extraLumps) {
      if (LookupKey(lump.name) != LookupKey(MakeLumpName("DEHACKED"))) continue;
      std::vector<SourcePatch> patches = carried;
      patches.push_back(SourcePatch{line->where + " (" + line->value + ")",
                                    std::string(lump.data.begin(), lump.data.end())});
      const std::string merged = MergeDehacked(patches);
      lump.data.assign(merged.begin(), merged.end());
      return;
    }
  }

  // A lump the recipe brings in under the name of a slot's track becomes that slot's music,
  // in the pack's game, wherever nothing names another: said, so that a track meant for
  // one place is not heard in another unawares.
  void SayImportedTracks(PackPlan& plan) const {
    std::set<bool> games;  // true: Doom II
    for (const PackSlot& slot : recipe_.slots) games.insert(!slot.target.IsEpisodic());
    for (const ImportLine& line : recipe_.imports) {
      if (line.kind != ImportKind::kLump) continue;
      std::vector<std::string> slots;
      for (std::string& slot : SlotsPlaying(line.name))
        if (games.contains(slot.starts_with("MAP"))) slots.push_back(std::move(slot));
      if (slots.empty()) continue;
      std::string names;
      for (const std::string& slot : slots) names += (names.empty() ? "" : ", ") + slot;
      plan.warnings.push_back(line.where + ": lump " + line.name + " is the music " + names +
                              (slots.size() == 1 ? " plays" : " play") +
                              " where nothing names another, and plays there");
    }
  }

  // After the imports: a DEHACKED the recipe brings in is the pack's too. The lump the
  // recipe asks for replaces one an import gave.
  void AddComplevel(PackPlan& plan) const {
    ComplevelStep step = PlanComplevel(recipe_, plan.build.extraLumps, *plan.sources);
    for (std::string& warning : step.warnings) plan.warnings.push_back(std::move(warning));
    if (!step.lump) return;
    std::vector<ExtraLump>& lumps = plan.build.extraLumps;
    std::erase_if(lumps, [&](const ExtraLump& lump) {
      return LookupKey(lump.name) == LookupKey(step.lump->name);
    });
    lumps.push_back(std::move(*step.lump));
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
  WorkProgress& importProgress_;
  PlanUse use_;
};

// The writer's warnings in the words cairnmill-build prints after "warning: ".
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

constexpr std::string_view kWarning = "warning: ";

void SayWarnings(const std::vector<std::string>& warnings, std::vector<std::string>& said) {
  for (const std::string& warning : warnings) said.push_back(std::string(kWarning) + warning);
}

// What the write comes to that is said (a level held twice, a lump left out, a slot
// skipped), kept in the order it came; the rest goes on to the front end's observer.
class WriteWords : public BuildObserver {
 public:
  WriteWords(const PackRecipe& recipe, BuildObserver& observer)
      : recipe_(recipe), observer_(observer) {}

  void EntryExamined(const LumpName& name) override { observer_.EntryExamined(name); }
  bool WatchesEntries() const override { return observer_.WatchesEntries(); }
  bool StopRequested() override { return observer_.StopRequested(); }
  void SlotReached(const MapName& target) override { observer_.SlotReached(target); }

  void LevelMissing(const MapName& target, const LevelRequest& request) override {
    said.push_back(recipe_.Shown(request.path) + ": no level " + request.source.Text() +
                   " (for slot " + target.Text() + ")");
    observer_.LevelMissing(target, request);
  }
  void LevelDuplicated(const MapName& target, const LevelRequest& request, int copies) override {
    said.push_back(std::string(kWarning) +
                   LevelDuplicatedWarning(recipe_, target, request, copies));
    observer_.LevelDuplicated(target, request, copies);
  }
  void LumpLeftOut(const MapName& target, const LevelRequest& request,
                   const LumpName& lump) override {
    said.push_back(std::string(kWarning) + LumpLeftOutWarning(recipe_, target, request, lump));
    observer_.LumpLeftOut(target, request, lump);
  }

  std::vector<std::string> said;

 private:
  const PackRecipe& recipe_;
  BuildObserver& observer_;
};

// The plan's warnings in the order they are said: for a plan that left its slot warnings
// to the write, those first, from the facts the write took (`copied`) and the sources for
// the levels it did not copy. What could not be worked out goes to `unplanned`.
std::vector<std::string> PlanWarnings(const PackPlan& plan, const slots::CopiedLevelFacts* copied,
                                      std::optional<std::string>& unplanned) {
  std::vector<std::string> said;
  unplanned = plan.unplanned;
  if (plan.slotWarningsLeftToWrite) {
    try {
      SlotPlan planned = PlanSlots(plan.recipe, plan.build, *plan.sources, {}, copied);
      SayWarnings(planned.warnings, said);
      unplanned = std::move(planned.unplanned);
    } catch (const std::bad_alloc&) {
      unplanned = "out of memory; no slot warnings";
    }
  }
  SayWarnings(plan.warnings, said);
  return said;
}

}  // namespace

PlanOutcome PlanPack(const PackRecipe& recipe, WorkProgress* importProgress, PlanUse use) {
  if (const std::optional<std::string> problem = RecipeProblem(recipe)) {
    return {std::nullopt, WadFailure{WadErrorKind::kBadRecipe, "", *problem}};
  }
  try {
    WorkProgress quiet;
    return {Planner(recipe, importProgress != nullptr ? *importProgress : quiet, use).Run(),
            std::nullopt};
  } catch (const WadError& error) {
    return {std::nullopt, WadFailure::Of(error)};
  } catch (const std::bad_alloc&) {
    return {std::nullopt, WadFailure{WadErrorKind::kOutOfMemory, "", "out of memory"}};
  }
}

std::optional<WadFailure> PreviewPack(const PackPlan& plan, BuildPreview& preview) {
  if (!plan.recipe.toStandardOutput) {
    if (auto failure = CheckReplaceableOutput(plan.recipe.output.path)) return failure;
  }
  ScanProgress quiet;
  return PreviewPwad(plan.build, quiet, preview);
}

PackWrite WritePack(const PackPlan& plan, const std::string& writePath, BuildObserver& observer,
                    std::vector<WadDirectoryEntry>& directory) {
  if (!plan.missingResources.empty()) {
    return {WadFailure{WadErrorKind::kResourcesMissing, "",
                       plan.recipe.output.shown + ": " + plan.missingResources.front()},
            {}};
  }
  WriteWords words(plan.recipe, observer);
  slots::CopiedLevelFacts copied;
  PackWrite written{WritePwad(writePath, plan.build, words, directory,
                              plan.slotWarningsLeftToWrite ? &copied : nullptr),
                    {}};
  std::optional<std::string> unplanned;
  written.said = PlanWarnings(plan, plan.slotWarningsLeftToWrite ? &copied : nullptr, unplanned);
  written.said.insert(written.said.end(), words.said.begin(), words.said.end());
  if (!written.failure && unplanned) written.said.push_back(std::string(kWarning) + *unplanned);
  return written;
}

std::vector<std::string> SaidWithoutWrite(const PackPlan& plan) {
  std::optional<std::string> unplanned;
  return PlanWarnings(plan, nullptr, unplanned);
}

std::optional<WadFailure> DrawPackPicture(const PackPlan& plan, std::vector<uint8_t>& png) {
  try {
    png = PackPicture(plan);
    return std::nullopt;
  } catch (const WadError& error) {
    return WadFailure::Of(error);
  } catch (const std::bad_alloc&) {
    return WadFailure{WadErrorKind::kOutOfMemory, "", "out of memory"};
  }
}

}  // namespace cairnmill::pack

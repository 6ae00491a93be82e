#include "wad/pack/resource_step.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <set>

#include "platform/paths.h"
#include "wad/dehacked_patch.h"
#include "wad/pack/wad_report.h"
#include "wad/resources/resource_check.h"
#include "wad/resources/resource_plan.h"
#include "wad/resources/wad_levels.h"
#include "wad/thing_types.h"

namespace cairnmill::pack {

namespace {

using resources::LevelSource;
using resources::ResourceCatalog;
using resources::WadIndex;

class Preparation {
 public:
  Preparation(const PackOptions& options, const ShownName& shown, SourceTable& sources)
      : options_(options), shown_(shown), sources_(sources) {
    if (options.iwad) iwad_ = &LoadGame(*options.iwad).catalog;
  }

  ResourceStep Run(const std::map<MapName, LevelRequest>& requests) {
    CollectLevels(requests);
    resources::ResourcePlan plan;
    if (options_.withResources) {
      plan = resources::PlanResources(
          levels_,
          resources::GameResources{iwad_, iwad_ ? shown_(iwad_->Name()) : "", options_.umapinfo},
          options_.renameClashes);
    }
    ResourceStep step;
    step.music = plan.music;
    step.warnings = plan.warnings;
    step.namedMusic = plan.namedMusic;
    // Looked at before the plan's lumps are handed on.
    if (options_.strict) step.missing = Missing(plan);
    for (size_t i = 0; i < plan.rewrites.size(); ++i) {
      if (!plan.rewrites[i].Empty()) ApplyRenames(i, plan.rewrites[i], step);
    }
    for (resources::OutputLump& lump : plan.lumps) {
      step.lumps.push_back(ExtraLump{MakeLumpName(lump.name), std::move(lump.bytes)});
    }
    if (options_.withResources) CarryPatches(step);
    return step;
  }

 private:
  // Each level's map lumps are read for what they name and let go at once: of a pack of
  // large levels only the names stay in memory. A level the plan renames in is read again.
  // A level of the game's IWAD brings nothing, so what it names is read only for --strict.
  void CollectLevels(const std::map<MapName, LevelRequest>& requests) {
    for (const auto& [target, request] : requests) {
      LoadedWad& source = Load(request.path);
      const SourceLevel* level = source.Level(request.source);
      if (level == nullptr) continue;  // the build says the level is missing
      LevelSource found{
          target.Text(), request.source.Text(), shown_(request.path), &source.catalog, {}};
      found.ofTheGame = OfTheGame(request.path, source.index);
      if (options_.strict || !found.ofTheGame) {
        found.usage =
            UsageOf(found, [&] { return resources::ReadLevelUsage(source.index, *level); });
      }
      levels_.push_back(std::move(found));
      places_.push_back(LevelPlace{target, &source.index, level, &source});
    }
  }

  // Whether a source is the pack's IWAD (the same file, under any name); without --iwad,
  // any IWAD is taken for the game's, as its resources cannot be measured against one.
  bool OfTheGame(const std::string& path, const WadIndex& index) const {
    if (!options_.iwad) return index.Iwad();
    if (path == options_.iwad->path) return true;
    // The file system's identity of each file, as the platform tells it (a name with no
    // file behind it is only a name).
    const std::string place = FilePlace(path);
    return !place.empty() && !place.starts_with("name ") && place == FilePlace(options_.iwad->path);
  }

  // What `read` reads, its lump's damage named with the level's source and map.
  template <typename Read>
  static resources::LevelUsage UsageOf(const LevelSource& level, const Read& read) {
    try {
      return read();
    } catch (const ResourceFormatError& error) {
      throw ResourceFormatError(level.shownSource + ": level " + level.sourceMap + ": " +
                                error.what());
    }
  }

  // What each level, rewritten as the plan says, needs that the game and the plan lack.
  std::vector<std::string> Missing(const resources::ResourcePlan& plan) const {
    std::vector<std::string> lines;
    const resources::ProvidedResources provided = resources::ProvidedBy(plan, *iwad_);
    for (size_t i = 0; i < levels_.size(); ++i) {
      const auto missing = resources::FindMissing(UsageAfterRenames(plan, i), provided);
      if (!missing.Empty()) {
        lines.push_back(places_[i].target.Text() + ": missing " +
                        resources::DescribeMissing(missing));
      }
    }
    return lines;
  }

  // A source as the resource work reads it. Its catalog reads each part of it only when
  // the plan first asks: a level of an IWAD needs none of it.
  struct LoadedWad {
    LoadedWad(const SourceLevels& read, const ResourceCatalog* game, std::string shown)
        : index(read), catalog(index, game, std::move(shown)) {}
    LoadedWad(std::string path, std::function<const SourceLevels&()> open, std::string shown)
        : index(std::move(path), true, std::move(open)),
          catalog(index, nullptr, std::move(shown)) {}
    // The last copy of `map`, as the build takes it.
    const SourceLevel* Level(const MapName& map) const { return index.Source().Last(map); }
    WadIndex index;
    ResourceCatalog catalog;
  };

  // The game's IWAD: its header is read now, to refuse a file that is none, and the rest
  // when the plan first looks into it. A build of IWAD levels carries nothing.
  LoadedWad& LoadGame(const NamedFile& iwad) {
    RequireIwad(sources_.OpenHeader(iwad.path), iwad.shown);
    const std::function<const SourceLevels&()> open = [this, iwad]() -> const SourceLevels& {
      ScanProgress quiet;
      const SourceLevels& read = sources_.Open(iwad.path, quiet);
      RequireIwad(read, iwad.shown);  // the file may have been replaced since
      return read;
    };
    std::unique_ptr<LoadedWad>& wad = loaded_[iwad.path];
    wad = std::make_unique<LoadedWad>(iwad.path, open, shown_(iwad.path));
    return *wad;
  }

  LoadedWad& Load(const std::string& path) {
    std::unique_ptr<LoadedWad>& wad = loaded_[path];
    if (!wad) {
      ScanProgress quiet;
      wad = std::make_unique<LoadedWad>(sources_.Open(path, quiet), iwad_, shown_(path));
    }
    return *wad;
  }

  // What level `i` names once the plan's renames are made in its map lumps, read as the
  // build writes them.
  resources::LevelUsage UsageAfterRenames(const resources::ResourcePlan& plan, size_t i) const {
    if (plan.rewrites.size() <= i || plan.rewrites[i].Empty()) return levels_[i].usage;
    return UsageOf(levels_[i], [&] {
      return resources::ReadLevelUsage(*places_[i].index, *places_[i].level, &plan.rewrites[i]);
    });
  }

  // The level's map lumps are rewritten as the build writes them, read from the source
  // the build reads.
  void ApplyRenames(size_t i, const resources::LevelRewrite& rewrite, ResourceStep& step) const {
    const LevelSource& level = levels_[i];
    const std::string where =
        level.targetMap + " (" + level.shownSource + ":" + level.sourceMap + "): ";
    for (const auto& [kind, renames] :
         {std::pair{"texture ", &rewrite.textures}, std::pair{"flat ", &rewrite.flats}}) {
      for (const auto& [from, to] : *renames) {
        step.renames.push_back(where + kind + from + " is " + to + " in the pack");
      }
    }
    step.rewrittenLumps[places_[i].target] =
        resources::RenamedLumps(places_[i].index->Source().Source(), *places_[i].level,
                                std::make_shared<const resources::LevelRewrite>(rewrite),
                                level.shownSource + ": level " + level.sourceMap + ": ");
  }

  // The source's DEHACKED for each level that places things only that patch defines, all
  // merged into one (DehackedClash where two change one thing otherwise), and the sprites
  // and sounds the patches name that the IWAD lacks or holds otherwise.
  void CarryPatches(ResourceStep& step) const {
    std::vector<SourcePatch> patches;
    std::vector<const LoadedWad*> patched;
    for (size_t i = 0; i < levels_.size(); ++i) {
      const LevelSource& level = levels_[i];
      const LoadedWad& source = *places_[i].source;
      if (level.ofTheGame) continue;
      const auto lump = source.index.FindLast("DEHACKED");
      if (!lump) continue;
      const Bytes bytes = source.index.Read(*lump);
      const std::string text(bytes.begin(), bytes.end());
      const std::set<int> numbers = DehackedThingNumbers(text);
      const Game game = places_[i].target.IsEpisodic() ? Game::kDoom : Game::kDoom2;
      const bool needed = std::any_of(
          level.usage.thingTypes.begin(), level.usage.thingTypes.end(),
          [&](int type) { return !GameDefinesThing(game, type) && numbers.contains(type); });
      if (!needed) continue;
      step.patchedSlots.insert(level.targetMap);
      if (std::find(patched.begin(), patched.end(), &source) != patched.end()) continue;
      patched.push_back(&source);
      patches.push_back(SourcePatch{level.shownSource, text});
    }
    if (patches.empty()) return;
    const std::string merged = MergeDehacked(patches);
    step.lumps.push_back(ExtraLump{MakeLumpName("DEHACKED"), {merged.begin(), merged.end()}});
    CarryPatchLumps(patches, patched, step);
    step.patches = std::move(patches);
  }

  // The sprites (by their first four letters) and sounds (DS and DP and the name) the
  // patches' words name, from the patched sources, where the IWAD lacks or differs.
  void CarryPatchLumps(const std::vector<SourcePatch>& patches,
                       const std::vector<const LoadedWad*>& sources, ResourceStep& step) const {
    std::set<std::string> words;
    for (const SourcePatch& patch : patches) words.merge(DehackedWords(patch.text));
    std::vector<ExtraLump> sprites;
    std::vector<ExtraLump> sounds;
    std::map<std::string, std::pair<Bytes, std::string>> carried;  // name to bytes, origin
    const auto carry = [&](const LoadedWad& source, size_t index, std::vector<ExtraLump>& into) {
      const std::string& name = source.index.Lumps()[index].name;
      Bytes bytes = source.index.Read(index);
      if (iwad_ != nullptr) {
        const auto own = iwad_->Wad().FindLast(name);
        if (own && iwad_->Wad().Read(*own) == bytes) return;
      }
      const std::string origin = shown_(source.index.Path());
      const auto [earlier, fresh] = carried.try_emplace(name, bytes, origin);
      if (!fresh) {
        if (earlier->second.first == bytes) return;
        throw resources::ResourceError("lump " + name + " named by the DEHACKED patches of " +
                                       earlier->second.second + " and " + origin +
                                       " differs: a pack can carry only one of them");
      }
      into.push_back(ExtraLump{MakeLumpName(name), std::move(bytes)});
    };
    for (const LoadedWad* source : sources) {
      const std::vector<resources::IndexedLump>& lumps = source->index.Lumps();
      bool inSprites = false;
      for (size_t i = 0; i < lumps.size(); ++i) {
        const std::string& name = lumps[i].name;
        if (name == "S_START" || name == "SS_START") {
          inSprites = true;
        } else if (name == "S_END" || name == "SS_END") {
          inSprites = false;
        } else if (inSprites && lumps[i].size > 0 && words.contains(name.substr(0, 4))) {
          carry(*source, i, sprites);
        }
      }
      for (const std::string& word : words) {
        for (const char* prefix : {"DS", "DP"}) {
          const std::string name = prefix + word;
          if (name.size() > 8) continue;
          if (const auto lump = source->index.FindLast(name)) carry(*source, *lump, sounds);
        }
      }
    }
    if (!sprites.empty()) {
      step.lumps.push_back(ExtraLump{MakeLumpName("SS_START"), {}});
      for (ExtraLump& sprite : sprites) step.lumps.push_back(std::move(sprite));
      step.lumps.push_back(ExtraLump{MakeLumpName("SS_END"), {}});
    }
    for (ExtraLump& sound : sounds) step.lumps.push_back(std::move(sound));
  }

  const PackOptions& options_;
  const ShownName& shown_;
  SourceTable& sources_;
  std::map<std::string, std::unique_ptr<LoadedWad>> loaded_;
  const ResourceCatalog* iwad_ = nullptr;
  // Where a level of levels_ is: its slot, and its lumps in its source.
  struct LevelPlace {
    MapName target;
    const WadIndex* index = nullptr;
    const SourceLevel* level = nullptr;
    const LoadedWad* source = nullptr;
  };

  std::vector<LevelSource> levels_;  // the build's levels found in their sources
  std::vector<LevelPlace> places_;   // and the place of each
};

}  // namespace

ResourceStep PrepareResources(const std::map<MapName, LevelRequest>& requests,
                              const PackOptions& options, const ShownName& shown,
                              SourceTable& sources) {
  return Preparation(options, shown, sources).Run(requests);
}

}  // namespace cairnmill::pack

/*
 * Works out which textures, flats, patches, animations, switches and music of the levels' sources
 * must go into the output, and under which names. PlanResources feeds the levels one by one to a
 * single Planner, then asks it for the finished plan. For each level, ranges that must stay whole
 * are settled first, then single textures and flats, then the animation and switch records that
 * refer to them, then the music. The pools, the set of taken names and the caches are shared by
 * the levels, so what one level carries affects the names and the reuse that later levels get.
 */
#include "wad/resources/resource_plan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "wad/resources/music_plan.h"
#include "wad/resources/resource_output.h"
#include "wad/resources/wanted_names.h"

namespace cairnmill::resources {

namespace {

using NameSet = std::set<std::string>;

// What decides whether two textures of a name are the same: the definition, with each
// patch's bytes in place of its PNAMES index.
Bytes TextureContent(const TextureDefinition& texture, const std::vector<const Bytes*>& patches) {
  // `patches` must run parallel to `texture.patches`. The texture's name and each patch's name are
  // part of the content, so equal pictures under different names do not compare equal. Each
  // patch's length goes before its bytes to mark where they end.
  Bytes out;
  AppendName(out, texture.name);
  AppendInt32(out, texture.masked);
  AppendInt16(out, texture.width);
  AppendInt16(out, texture.height);
  AppendInt32(out, texture.columnDirectory);
  for (size_t i = 0; i < texture.patches.size(); ++i) {
    const PatchPlacement& placement = texture.patches[i];
    AppendInt16(out, placement.originX);
    AppendInt16(out, placement.originY);
    AppendInt16(out, placement.stepDir);
    AppendInt16(out, placement.colormap);
    AppendName(out, placement.patch);
    AppendInt32(out, static_cast<int32_t>(patches[i]->size()));
    out.insert(out.end(), patches[i]->begin(), patches[i]->end());
  }
  return out;
}

// A patch a texture names: found in its own WAD first, else in the IWAD. Its bytes are
// read only when they are compared or carried: a PWAD's copy of the game's table names
// the game's own patch lumps, which need no reading to be the same.
struct PatchSource {
  const ResourceCatalog* owner = nullptr;
  size_t lump = 0;
  bool fromIwad = false;

  // Needs `owner` set; FindPatch fills it in whenever it returns.
  const Bytes& Contents() const { return owner->LumpBytes(lump); }
  bool SameAs(const PatchSource& other) const {
    // The same lump of the same catalog is equal without reading it; only different lumps have
    // their bytes compared.
    return (owner == other.owner && lump == other.lump) || Contents() == other.Contents();
  }
};

// Compares place by place, so the same patches in another order count as different. The placements
// are not looked at here; callers compare the definitions first.
bool SamePatches(const std::vector<PatchSource>& a, const std::vector<PatchSource>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!a[i].SameAs(b[i])) return false;
  }
  return true;
}

// Holds what has been carried so far for a whole build: AddLevel once per level, then Finish. The
// pools decide names, while textureDefinitions_ keeps the matching definitions with their patch
// names already rewritten.
class Planner {
 public:
  Planner(const std::vector<LevelSource>& levels, const GameResources& game, bool renameClashes)
      : game_(game),
        taken_([&levels, &game](TakenNames& taken) { TakeNames(levels, game, taken); }),
        textures_("texture", game.shownName, renameClashes, taken_),
        patches_("patch", game.shownName, renameClashes, taken_),
        flats_("flat", game.shownName, renameClashes, taken_),
        music_(game, taken_, levels) {}

  void AddLevel(const LevelSource& level, LevelRewrite& rewrite) {
    // A level without a catalog, or one of the game's own, carries nothing, music included, and
    // its rewrite stays empty.
    if (level.catalog == nullptr || level.ofTheGame) return;
    const ResourceCatalog& source = *level.catalog;
    const LevelUsage& usage = level.usage;
    const NameSet wantedTextures = WantedNames(usage.textures, source, true);
    const NameSet wantedFlats = WantedNames(usage.flats, source, false);
    // textures and flats carried: original to final
    std::map<std::string, std::string> carried = MovedRanges(level, wantedTextures, true);
    // Ranges come before single names: a frame moved here is skipped by the loops below, which
    // would otherwise place it a second time on its own.
    std::map<std::string, std::string> carriedFlats = MovedRanges(level, wantedFlats, false);
    // InOrder drops wanted names the source does not define, which is why the carrying methods can
    // dereference the source's lookup. A name the IWAD has unchanged yields nothing and stays out
    // of the map.
    for (const std::string& name : InOrder(wantedTextures, source.TextureOrder())) {
      if (carried.contains(name)) continue;
      if (auto final = CarryTexture(level, name)) carried[name] = *final;
    }
    for (const std::string& name : InOrder(wantedFlats, source.FlatOrder())) {
      if (carriedFlats.contains(name)) continue;
      if (auto final = CarryFlat(level, name)) carriedFlats[name] = *final;
    }
    // The maps also hold names carried unchanged, which CarryAnimations needs; only the changed
    // ones reach the level's rewrite.
    NoteRenames(carried, rewrite.textures);
    NoteRenames(carriedFlats, rewrite.flats);
    CarryAnimations(source, carried, carriedFlats);
    music_.AddLevel(level);
  }

  ResourcePlan Finish() {
    // Only refers to the planner's own containers, so the lumps are written while the planner is
    // alive. The rewrites are left for PlanResources to fill in.
    const CarriedResources carried{textureDefinitions_, patches_.Entries(), flats_.Entries(),
                                   animations_,         switches_,          music_.Carried()};
    ResourcePlan plan{WriteResourceLumps(carried, game_.catalog),
                      {},
                      music_.MusicOfSlot(),
                      music_.NamedMusic(),
                      music_.Warnings()};
    return plan;
  }

 private:
  static void NoteRenames(const std::map<std::string, std::string>& carried, Renames& renames) {
    for (const auto& [original, final] : carried) {
      if (original != final) renames[original] = final;
    }
  }

  // The names of `wanted` that `order` holds, each once, in the order of their first place
  // there (the order a source's resources are written in). A source's order is long and
  // a level wants few of it, so each order's places are found once.
  std::vector<std::string> InOrder(const NameSet& wanted, const std::vector<std::string>& order) {
    // Keyed by the address of the list, so the same catalog must hand out the same vector each
    // time and outlive the planner.
    auto [places, fresh] = firstPlaces_.try_emplace(&order);
    if (fresh) {
      // try_emplace keeps the first place of a repeated name: in A, B, A the name A stays at 0.
      for (size_t i = 0; i < order.size(); ++i) places->second.try_emplace(order[i], i);
    }
    std::vector<std::pair<size_t, std::string>> found;
    for (const std::string& name : wanted) {
      if (const auto place = places->second.find(name); place != places->second.end()) {
        found.emplace_back(place->second, name);
      }
    }
    // The set gives names alphabetically; sorting by place restores the source's order. With the
    // order C, A, B and B, C, Z wanted, the pairs (2, B) and (0, C) become C, B, and Z is dropped.
    std::sort(found.begin(), found.end());
    std::vector<std::string> names;
    for (auto& [place, name] : found) names.push_back(std::move(name));
    return names;
  }

  // The ranges the level needs whole (an animation's frames; a switch's two halves) of
  // which some name would be given to another resource: each moves whole under fresh
  // names, in its order, so that the level animates with its own frames and its ANIMATED
  // or SWITCHES entry spans them. Once per source and range.
  std::map<std::string, std::string> MovedRanges(const LevelSource& level, const NameSet& wanted,
                                                 bool textures) {
    const ResourceCatalog& source = *level.catalog;
    std::map<std::string, std::string> moved;
    for (const std::vector<std::string>& range : WholeRanges(source, textures)) {
      // A range with even one unwanted name is left to the one-by-one carrying. The empty check is
      // needed because all_of is true for an empty range.
      if (range.empty() ||
          !std::all_of(range.begin(), range.end(), [&](auto& n) { return wanted.contains(n); }))
        continue;
      // The flag keeps a texture range and a flat range with the same end names apart.
      const auto key = std::tuple{&source, textures, range.front(), range.back()};
      auto found = movedRanges_.find(key);
      if (found == movedRanges_.end()) {
        std::map<std::string, std::string> names;
        if (textures_.Renames() && RangeClashes(level, range, textures)) {
          for (const std::string& frame : range)
            names[frame] = textures ? MoveTexture(level, frame) : MoveFlat(level, frame);
        }
        // An empty map is stored too: it records that the range stays under its names, so later
        // levels of this source get the same decision.
        found = movedRanges_.emplace(key, std::move(names)).first;
      }
      // Runs for the first level as well as for those that find the range already decided, so each
      // is noted as a user of the moved names.
      for (const auto& [frame, name] : found->second) {
        moved[frame] = name;
        (textures ? textures_ : flats_).AddUser(name, level.targetMap);
      }
    }
    return moved;
  }

  // True as soon as one frame would need another name; frames the IWAD holds with the same
  // contents are passed over. MovedRanges asks this before it moves a frame, as the range moves
  // whole or not at all.
  bool RangeClashes(const LevelSource& level, const std::vector<std::string>& range,
                    bool textures) {
    const ResourceCatalog& source = *level.catalog;
    for (const std::string& frame : range) {
      if (textures) {
        if (game_.catalog == nullptr) return false;  // carrying it fails with its reason
        const TextureDefinition& texture = *source.FindTexture(frame);
        const std::vector<PatchSource> patches = Patches(source, texture);
        const TextureDefinition* own = game_.catalog->FindTexture(frame);
        // Definitions are compared before patches, so patch bytes are read only for a texture that
        // already matches in its layout.
        if (own != nullptr && *own == texture &&
            SamePatches(patches, Patches(*game_.catalog, *own)))
          continue;
        const Claim claim{frame, ContentOf(texture, patches), level.shownSource, level.targetMap};
        if (textures_.WouldRename(claim, IwadTexture(frame))) return true;
      } else {
        const Bytes& bytes = source.LumpBytes(*source.FlatLump(frame));
        const Bytes* iwad = IwadFlat(frame);
        if (iwad != nullptr && *iwad == bytes) continue;
        if (flats_.WouldRename(Claim{frame, bytes, level.shownSource, level.targetMap}, iwad))
          return true;
      }
    }
    return false;
  }

  // Null both without an IWAD and when the IWAD has no flat of this name.
  const Bytes* IwadFlat(const std::string& name) const {
    if (game_.catalog == nullptr) return nullptr;
    const auto lump = game_.catalog->FlatLump(name);
    return lump ? &game_.catalog->LumpBytes(*lump) : nullptr;
  }

  // Takes a fresh name even for a frame that does not clash itself, since its neighbours in the
  // range are moving.
  std::string MoveFlat(const LevelSource& level, const std::string& name) {
    const Bytes& bytes = level.catalog->LumpBytes(*level.catalog->FlatLump(name));
    return flats_.PlaceRenamed(Claim{name, bytes, level.shownSource, level.targetMap});
  }

  std::string MoveTexture(const LevelSource& level, const std::string& name) {
    const ResourceCatalog& source = *level.catalog;
    // A copy, because the patch names and the texture's name are changed below while the catalog's
    // definition stays as read.
    TextureDefinition texture = *source.FindTexture(name);
    const std::vector<PatchSource> patches = Patches(source, texture);
    // The content is taken before any patch is renamed, so it describes the texture as its source
    // defines it.
    const std::string final = textures_.PlaceRenamed(
        Claim{name, ContentOf(texture, patches), level.shownSource, level.targetMap});
    // `patches` and `texture.patches` share their indexes. A patch found only in the IWAD keeps
    // its name and is not carried.
    for (size_t i = 0; i < patches.size(); ++i) {
      if (!patches[i].fromIwad)
        texture.patches[i].patch =
            CarryPatch(level, texture.patches[i].patch, patches[i].Contents());
    }
    texture.name = final;
    // The table is looked up by the original name, as the source does not know the final one.
    textureDefinitions_.push_back(CarriedTexture{std::move(texture), source.TableOf(name)});
    return final;
  }

  // The source's own lump wins over an IWAD lump of the same name. A patch found in neither
  // throws, which ends the planning.
  PatchSource FindPatch(const ResourceCatalog& source, const std::string& texture,
                        const std::string& patch) const {
    if (const auto lump = source.LooseLump(patch)) return {&source, *lump, false};
    if (game_.catalog != nullptr) {
      if (const auto lump = game_.catalog->LooseLump(patch)) return {game_.catalog, *lump, true};
    }
    throw ResourceError("texture " + texture + " of " + source.Name() + " names patch " + patch +
                        ", which neither it nor the IWAD holds");
  }

  std::vector<PatchSource> Patches(const ResourceCatalog& source,
                                   const TextureDefinition& texture) const {
    // One entry per placement, in order and with repeats, which callers rely on to match the two
    // lists by index.
    std::vector<PatchSource> patches;
    for (const PatchPlacement& placement : texture.patches) {
      patches.push_back(FindPatch(source, texture.name, placement.patch));
    }
    return patches;
  }

  // Reads the bytes of each patch, so callers try the cheaper SamePatches first.
  static Bytes ContentOf(const TextureDefinition& texture,
                         const std::vector<PatchSource>& patches) {
    std::vector<const Bytes*> bytes;
    for (const PatchSource& patch : patches) bytes.push_back(&patch.Contents());
    return TextureContent(texture, bytes);
  }

  // The content of the IWAD's texture, built once per name. The returned pointer stays valid while
  // more are added, since a std::map does not move its elements.
  const Bytes* IwadTexture(const std::string& name) {
    if (game_.catalog == nullptr) return nullptr;
    const TextureDefinition* texture = game_.catalog->FindTexture(name);
    if (texture == nullptr) return nullptr;
    auto found = iwadTextures_.find(name);
    if (found == iwadTextures_.end()) {
      found =
          iwadTextures_.emplace(name, ContentOf(*texture, Patches(*game_.catalog, *texture))).first;
    }
    return &found->second;
  }

  // The name the texture is written under, or nothing when the IWAD has it as it is.
  // Levels of one source share its textures: each is weighed once.
  std::optional<std::string> CarryTexture(const LevelSource& level, const std::string& name) {
    // Keyed by catalog as well as name, since two sources may define different textures under one
    // name.
    const auto key = std::pair{level.catalog, name};
    if (const auto found = weighedTextures_.find(key); found != weighedTextures_.end()) {
      // A stored empty result means the IWAD's texture serves, so there is no user to note.
      // Otherwise a second level of the source only adds itself to the name the first one got.
      if (found->second) textures_.AddUser(*found->second, level.targetMap);
      return found->second;
    }
    std::optional<std::string> final = WeighTexture(level, name);
    weighedTextures_.emplace(key, final);
    return final;
  }

  std::optional<std::string> WeighTexture(const LevelSource& level, const std::string& name) {
    const ResourceCatalog& source = *level.catalog;
    // Unlike flats, textures cannot be carried without an IWAD. The throw also guarantees that the
    // lines below and CarryPatch have a catalog to work with.
    if (game_.catalog == nullptr) {
      throw ResourceError(level.targetMap + " (" + level.sourceMap + " of " + level.shownSource +
                          ") uses texture " + name +
                          " of its source; carrying textures needs the game's IWAD (--iwad FILE)"
                          " to write complete texture tables");
    }
    TextureDefinition texture = *source.FindTexture(name);
    const std::vector<PatchSource> patches = Patches(source, texture);
    if (const TextureDefinition* own = game_.catalog->FindTexture(name);
        own != nullptr && *own == texture && SamePatches(patches, Patches(*game_.catalog, *own))) {
      return std::nullopt;
    }
    Bytes content = ContentOf(texture, patches);
    const Bytes* iwad = IwadTexture(name);
    // The pool's size tells whether Place added an entry: if it is unchanged, the definition is
    // already in textureDefinitions_ and must not be added again.
    const size_t before = textures_.Entries().size();
    const std::string final =
        textures_.Place(Claim{name, std::move(content), level.shownSource, level.targetMap}, iwad);
    // A texture already carried with the same contents brought its patches along.
    if (textures_.Entries().size() == before) return final;
    for (size_t i = 0; i < patches.size(); ++i) {
      if (!patches[i].fromIwad) {
        texture.patches[i].patch =
            CarryPatch(level, texture.patches[i].patch, patches[i].Contents());
      }
    }
    texture.name = final;
    textureDefinitions_.push_back(CarriedTexture{std::move(texture), source.TableOf(name)});
    return final;
  }

  // Gives the name the texture must use for this patch. Needs the IWAD: WeighTexture throws
  // without one, and RangeClashes reports no texture clash then, so MoveTexture is not reached. A
  // source's own copy of an IWAD patch with equal bytes is not carried.
  std::string CarryPatch(const LevelSource& level, const std::string& name, const Bytes& bytes) {
    const Bytes* iwad = nullptr;
    if (const auto lump = game_.catalog->LooseLump(name)) {
      iwad = &game_.catalog->LumpBytes(*lump);
      if (*iwad == bytes) return name;
    }
    return patches_.Place(Claim{name, bytes, level.shownSource, level.targetMap}, iwad);
  }

  // Works without an IWAD too: `iwad` then stays null and the flat is placed. An empty result
  // means the IWAD's flat is the same and nothing is written.
  std::optional<std::string> CarryFlat(const LevelSource& level, const std::string& name) {
    const Bytes& bytes = level.catalog->LumpBytes(*level.catalog->FlatLump(name));
    const Bytes* iwad = nullptr;
    if (game_.catalog != nullptr) {
      if (const auto lump = game_.catalog->FlatLump(name)) {
        iwad = &game_.catalog->LumpBytes(*lump);
        if (*iwad == bytes) return std::nullopt;
      }
    }
    return flats_.Place(Claim{name, bytes, level.shownSource, level.targetMap}, iwad);
  }

  // Takes over the source's animation and switch records that touch something carried, with their
  // end names changed to the final ones. It must run after the level's textures and flats have
  // their names.
  void CarryAnimations(const ResourceCatalog& source,
                       const std::map<std::string, std::string>& textures,
                       const std::map<std::string, std::string>& flats) {
    const auto final = [](const std::map<std::string, std::string>& carried,
                          const std::string& name) -> std::optional<std::string> {
      const auto found = carried.find(name);
      if (found == carried.end()) return std::nullopt;
      return found->second;
    };
    for (const Animation& animation : source.Animated()) {
      const auto& carried = animation.texture ? textures : flats;
      const auto first = final(carried, animation.first);
      const auto last = final(carried, animation.last);
      // One carried end is enough to keep the record; a record with neither end carried is
      // dropped.
      if (!first && !last) continue;
      AddOnce(animations_, Animation{animation.texture, last.value_or(animation.last),
                                     first.value_or(animation.first), animation.speed});
    }
    for (const SwitchPair& pair : source.Switches()) {
      const auto off = final(textures, pair.off);
      const auto on = final(textures, pair.on);
      if (!off && !on) continue;
      // An end that is not carried keeps its own name: with SW1ROCK not carried and SW2ROCK
      // carried as SW2ROCK1, the pair becomes SW1ROCK and SW2ROCK1.
      AddOnce(switches_, SwitchPair{off.value_or(pair.off), on.value_or(pair.on), pair.episode});
    }
  }

  template <typename Record>
  static void AddOnce(std::vector<Record>& records, Record record) {
    // Levels of one source offer the same records again; an equal one is skipped and the first
    // keeps its place.
    if (std::find(records.begin(), records.end(), record) == records.end()) {
      records.push_back(std::move(record));
    }
  }

  const GameResources& game_;
  // Declared before the pools and music_, which receive it in the constructor: members are built
  // in declaration order, so it is already filled with the known names by then.
  TakenNames taken_;
  ResourcePool textures_;
  ResourcePool patches_;
  ResourcePool flats_;
  std::map<const std::vector<std::string>*, std::unordered_map<std::string, size_t>> firstPlaces_;
  // Patch and texture names in here are final, and entries are added in the order the textures are
  // carried.
  std::vector<CarriedTexture> textureDefinitions_;
  std::map<std::string, Bytes> iwadTextures_;
  std::map<std::pair<const ResourceCatalog*, std::string>, std::optional<std::string>>
      weighedTextures_;
  std::map<std::tuple<const ResourceCatalog*, bool, std::string, std::string>,
           std::map<std::string, std::string>>
      movedRanges_;
  std::vector<Animation> animations_;
  std::vector<SwitchPair> switches_;
  MusicPlanner music_;

  // Every lump and texture name of the IWAD and of the levels' sources.
  static void TakeNames(const std::vector<LevelSource>& levels, const GameResources& game,
                        TakenNames& taken) {
    // Several levels may share one catalog; the set lets its names be taken once, and starting it
    // with the game's catalog avoids reading that again for a level of the game.
    std::set<const ResourceCatalog*> sources;
    if (game.catalog != nullptr) sources.insert(game.catalog);
    const auto take = [&taken](const ResourceCatalog& catalog) {
      for (const IndexedLump& lump : catalog.Wad().Lumps()) taken.Add(lump.name);
      // Texture names are not lump names, so they are added separately; a fresh name then meets
      // neither kind.
      for (const std::string& name : catalog.TextureOrder()) taken.Add(name);
    };
    if (game.catalog != nullptr) take(*game.catalog);
    for (const LevelSource& level : levels) {
      if (level.catalog != nullptr && sources.insert(level.catalog).second) take(*level.catalog);
    }
  }
};

}  // namespace

// Plans the levels in the order given, which matters because earlier levels claim names first. A
// ResourceError from any level leaves no partial plan.
ResourcePlan PlanResources(const std::vector<LevelSource>& levels, const GameResources& game,
                           bool renameClashes) {
  Planner planner(levels, game, renameClashes);
  // One rewrite per level at the same index, including empty ones for levels that are skipped, so
  // the caller can match the two lists.
  std::vector<LevelRewrite> rewrites(levels.size());
  for (size_t i = 0; i < levels.size(); ++i) planner.AddLevel(levels[i], rewrites[i]);
  ResourcePlan plan = planner.Finish();
  plan.rewrites = std::move(rewrites);
  return plan;
}

}  // namespace cairnmill::resources

/*
 * Settles which compatibility level a pack is marked with and which slots ask for more. The
 * planned lumps are read first, for the DEHACKED needs the levels share and for the UMAPINFO
 * entries, so they must be in their final state by then. With a level or auto in the recipe, each
 * slot's source level is opened, its needs are joined with those, and a COMPLVL lump and warnings
 * result. With none, only boss actions are looked at and no lump is made.
 */
#include "wad/pack/complevel_step.h"

#include <string_view>

#include "platform/text.h"
#include "wad/compat_level.h"
#include "wad/umapinfo/boss_action_needs.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::pack {

namespace {

std::string_view TextOf(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool Named(const ExtraLump& lump, std::string_view name) {
  return LookupKey(lump.name) == LookupKey(MakeLumpName(std::string(name)));
}

// What the level's map lumps, as its source holds the copy the build takes, ask for.
compat::Need MapNeed(const SourceLevels& source, const SourceLevel& level) {
  return compat::ReadLevelNeed(source.Source(), level);
}

class Planning {
 public:
  // Several DEHACKED lumps add to one need, while a later UMAPINFO lump replaces what an earlier
  // one gave.
  Planning(const PackRecipe& recipe, const std::vector<ExtraLump>& lumps, SourceTable& sources)
      : recipe_(recipe), sources_(sources) {
    for (const ExtraLump& lump : lumps) {
      if (Named(lump, "DEHACKED")) patches_.Raise(compat::DehackedNeed(TextOf(lump.data)));
      if (Named(lump, "UMAPINFO")) umapinfo_ = umapinfo::Parse(TextOf(lump.data)).document;
    }
  }

  ComplevelStep Run() {
    ComplevelStep step;
    const std::string& chosen = recipe_.options.complevel;
    if (chosen.empty()) {
      SayBossActions(step);
      return step;
    }
    // Two passes are needed: under auto the pack's level is known only after the last slot is
    // read, and the warnings compare against it. The pointers stay good because the recipe's slots
    // do not change meanwhile.
    std::vector<std::pair<const PackSlot*, compat::Need>> needs;
    compat::Need highest;
    for (const PackSlot& slot : recipe_.slots) {
      std::optional<compat::Need> need = NeedOf(slot);
      if (!need) continue;  // the build says the level is missing
      // A level that no compatibility level plays must not move the pack's level; it is still
      // kept, for its warning below.
      if (!need->OutsideLevels()) highest.Raise(need->level, need->reason);
      needs.emplace_back(&slot, std::move(*need));
    }
    // value() needs a name that parses, so a misspelt level has to be turned away before planning.
    const compat::CompLevel level =
        chosen == "auto" ? highest.level : compat::ParseCompLevel(chosen).value();
    for (const auto& [slot, need] : needs) {
      if (need.OutsideLevels()) {
        step.warnings.push_back(Where(*slot) + "a level of " + need.family +
                                ", which no compatibility level plays");
      } else if (need.level > level) {
        step.warnings.push_back(Where(*slot) + "needs complevel " + need.Describe() +
                                ", above the pack's " + compat::CompLevelName(level));
      }
    }
    const std::string word = compat::CompLevelLump(level);
    step.lump = ExtraLump{MakeLumpName("COMPLVL"), {word.begin(), word.end()}};
    return step;
  }

 private:
  std::string Where(const PackSlot& slot) const {
    return slot.target.Text() + " (" + slot.file.shown + ":" + slot.source.Text() + "): ";
  }

  // Looks up by target, since the pack's UMAPINFO knows a level by its new slot; null both without
  // a UMAPINFO and without an entry.
  const umapinfo::MapEntry* EntryOf(const PackSlot& slot) const {
    return umapinfo_ ? umapinfo_->Find(slot.target.Text()) : nullptr;
  }

  std::optional<compat::Need> NeedOf(const PackSlot& slot) {
    ScanProgress quiet;
    const SourceLevels& source = sources_.Open(slot.file.path, quiet);
    // Of several copies in one file the last counts, as it is the one that goes into the pack.
    const SourceLevel* level = source.Last(slot.source);
    if (level == nullptr) return std::nullopt;
    compat::Need need = MapNeed(source, *level);
    need.Raise(patches_);
    if (const umapinfo::MapEntry* entry = EntryOf(slot))
      need.Raise(umapinfo::NeedOfBossActions(*entry).need);
    return need;
  }

  // Without a level named, a boss action only a port at a higher level runs is said: in a
  // vanilla game the boss's death does nothing there.
  void SayBossActions(ComplevelStep& step) const {
    // Works from the UMAPINFO entries alone, so no source is opened on this path.
    for (const PackSlot& slot : recipe_.slots) {
      const umapinfo::MapEntry* entry = EntryOf(slot);
      if (entry == nullptr) continue;
      const umapinfo::BossActionsNeed found = umapinfo::NeedOfBossActions(*entry);
      const compat::Need& need = found.need;
      if (need.level == compat::CompLevel::kVanilla) continue;
      step.warnings.push_back(Where(slot) + "its UMAPINFO bossaction (" + found.action + ") is " +
                              found.special +
                              ", which no vanilla switch does: a game at complevel vanilla "
                              "never runs it; the pack needs complevel " +
                              compat::CompLevelName(need.level) + " (--complevel auto)");
    }
  }

  const PackRecipe& recipe_;
  SourceTable& sources_;
  compat::Need patches_;  // what the pack's DEHACKED patches ask of every level
  std::optional<umapinfo::Document> umapinfo_;
};

}  // namespace

ComplevelStep PlanComplevel(const PackRecipe& recipe, const std::vector<ExtraLump>& lumps,
                            SourceTable& sources) {
  return Planning(recipe, lumps, sources).Run();
}

}  // namespace cairnmill::pack

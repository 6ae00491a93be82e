// The slot rules a moved level may lose, and where its exits lead from its new slot.
#include <algorithm>

#include "wad/slots/slot_plan.h"

namespace cairnmill::slots {

using umapinfo::MapEntry;

namespace {

// A boss whose death ends the level ends it whether or not the level has an exit line as
// well: its author may have meant the fight as the way out, so the rule goes with it.
std::vector<BossRule> RulesTheLevelNeeds(const MapSlot& slot, const LevelFacts& facts) {
  std::vector<BossRule> needed;
  // A rule counts only when its monster is in the level. One that ends the level needs no more,
  // while one that moves floors or doors also needs a sector with its tag. With the monster there
  // but no such sector, the rule would change nothing and is left out.
  for (const BossRule& rule : BossRulesOf(slot)) {
    if (facts.Count(rule.thingType) == 0) continue;
    const bool tagged = facts.sectorTags.contains(EffectTag(rule.effect));
    if (rule.effect == BossEffect::kExitLevel || tagged) needed.push_back(rule);
  }
  return needed;
}

// The rules of `slot` that would act on the level: its monster is there and, for a rule
// on tagged sectors, such a sector.
std::vector<BossRule> RulesActingOn(const MapSlot& slot, const LevelFacts& facts) {
  std::vector<BossRule> acting;
  for (const BossRule& rule : BossRulesOf(slot)) {
    if (facts.Count(rule.thingType) == 0) continue;
    if (rule.effect == BossEffect::kExitLevel || facts.sectorTags.contains(EffectTag(rule.effect)))
      acting.push_back(rule);
  }
  return acting;
}

std::string EffectText(BossEffect effect) {
  switch (effect) {
    case BossEffect::kExitLevel:
      return "the level ends";
    case BossEffect::kLowerFloor666:
      return "the floors tagged 666 lower";
    case BossEffect::kOpenDoor666:
      return "the doors tagged 666 open";
    // The last case leaves the switch for the return after it, so the function returns a text on
    // every path. With no default, compilers that check switches can report an enumerator added
    // later.
    case BossEffect::kRaiseFloor667:
      break;
  }
  return "the floors tagged 667 rise";
}

// Gives a verb phrase without a subject. ExitProblem and LevelNotes put the exit in front of it,
// so a new text must read on from there.
std::string DestinationText(const Destination& destination) {
  switch (destination.kind) {
    case Destination::Kind::kSlot:
      return "leads to " + SlotName(destination.slot);
    case Destination::Kind::kEndsEpisode:
      return "ends the episode";
    case Destination::Kind::kEndsGame:
      return "ends the game";
    case Destination::Kind::kUndefined:
      break;
  }
  return "leads nowhere the engines define";
}

// Only a slot the pack fills counts. An exit that ends the episode or the game does not, so both
// exit checks below report it as a problem.
bool Reaches(const Destination& destination, const PackSlots& slots) {
  return destination.kind == Destination::Kind::kSlot && slots.Filled(destination.slot);
}

// Makes the text only. Callers must have found that Reaches is false, since a slot destination is
// described as unfilled without being looked up here.
std::string ExitProblem(const std::string& exitName, const Destination& destination) {
  std::string text = exitName + " " + DestinationText(destination);
  if (destination.kind == Destination::Kind::kSlot) text += ", which the pack does not fill";
  return text;
}

}  // namespace

std::vector<BossRule> NeededBossRules(const PackLevel& level) {
  // A bossaction of the source's own replaces the slot's rules, and travels with the level.
  const MapEntry* entry = SourceEntryOf(level);
  // The presence of the key is enough, and its value is not looked at. MissingBossRules builds on
  // this result, so it is empty for such a level too.
  if (entry != nullptr && entry->Find("bossaction") != nullptr) return {};
  return RulesTheLevelNeeds(level.source, level.facts);
}

// What the source slot gave the level, less what the target slot gives. If both are the same slot,
// nothing is missing.
std::vector<BossRule> MissingBossRules(const PackLevel& level) {
  const std::vector<BossRule> kept = BossRulesOf(level.target);
  std::vector<BossRule> missing;
  for (const BossRule& rule : NeededBossRules(level))
    if (std::find(kept.begin(), kept.end(), rule) == kept.end()) missing.push_back(rule);
  return missing;
}

std::vector<BossRule> GainedBossRules(const PackLevel& level) {
  const MapEntry* entry = SourceEntryOf(level);
  // Tested again because this function does not go through NeededBossRules.
  if (entry != nullptr && entry->Find("bossaction") != nullptr) return {};
  const std::vector<BossRule> own = BossRulesOf(level.source);
  std::vector<BossRule> gained;
  // The reverse of MissingBossRules: if the source slot has rule A and the target has A and B, and
  // both act on the level, B is gained and nothing is missing.
  for (const BossRule& rule : RulesActingOn(level.target, level.facts))
    if (std::find(own.begin(), own.end(), rule) == own.end()) gained.push_back(rule);
  return gained;
}

// The slot serves only to name the rule, so pass the one the rule was taken from: the source for a
// missing rule, the target for a gained one.
std::string DescribeBossRule(const BossRule& rule, const MapSlot& slot) {
  return "the " + SlotName(slot) + " rule (when every " + std::string(rule.thingClass) +
         " is dead, " + EffectText(rule.effect) + ")";
}

std::optional<std::string> SecretExitProblem(const PackLevel& level, const PackSlots& slots,
                                             const std::optional<MapSlot>& written) {
  if (!level.facts.secretExit) return std::nullopt;
  // A written exit to a filled slot settles it. One to an unfilled slot falls through to the
  // target slot's own exit, which may still reach a filled slot, and which any message then
  // describes.
  if (written && slots.Filled(*written)) return std::nullopt;
  const Destination destination = SecretExitOf(level.target);
  if (Reaches(destination, slots)) return std::nullopt;
  return ExitProblem("its secret exit in " + SlotName(level.target), destination);
}

std::optional<std::string> WayBackProblem(const PackLevel& level, const PackSlots& slots,
                                          const std::optional<MapSlot>& written) {
  if (!IsSecretSlot(level.target)) return std::nullopt;
  if (written && slots.Filled(*written)) return std::nullopt;
  const Destination destination = NormalExitOf(level.target);
  if (Reaches(destination, slots)) return std::nullopt;
  return "no way back: " + ExitProblem("its exit", destination);
}

std::optional<std::string> EndingNote(const PackLevel& level) {
  const Destination::Kind ending = NormalExitOf(level.target).kind;
  if (ending != Destination::Kind::kEndsEpisode && ending != Destination::Kind::kEndsGame)
    return std::nullopt;
  // The kinds are compared, so a move from a slot that ends the episode to one that ends the game
  // is still noted.
  if (NormalExitOf(level.source).kind == ending) return std::nullopt;
  return SlotName(level.target) + " " +
         (ending == Destination::Kind::kEndsGame ? "ends the game" : "ends the episode") +
         " after this level";
}

// Judges the level by the slot and facts alone. Unlike NeededBossRules it sees no bossaction, and
// with no pack at hand it tells where the secret exit leads without saying whether that slot is
// filled.
std::vector<std::string> LevelNotes(const MapSlot& slot, const LevelFacts& facts) {
  std::vector<std::string> notes;
  for (const BossRule& rule : RulesTheLevelNeeds(slot, facts))
    notes.push_back("its ending needs " + DescribeBossRule(rule, slot));
  if (facts.secretExit)
    notes.push_back("a secret exit, which " + DestinationText(SecretExitOf(slot)) + " from here");
  return notes;
}

}  // namespace cairnmill::slots

/*
 * Runs tables of map names through the rules attached to a map slot: how its name is read and
 * written, where its exits lead, what boss deaths do there and which track it plays. Tables hold
 * slots as text, and Slot() or To() turns that text into the values the rules take or return.
 * Nearly every test therefore depends on ParseMapSlot, and a fault there shows up in all of those
 * tables. The last test ties MapName to the same slots.
 */
#include "wad/slots/slot_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace cairnmill::slots {
namespace {

// value() throws when the name does not parse, so a misspelt table entry fails its test instead of
// checking some other slot.
MapSlot Slot(const char* name) {
  return ParseMapSlot(name).value();
}

TEST(MapSlots, ReadAndWriteMapNames) {
  // Letters may be lower case and a one-digit MAP number is padded, so map7 comes back as MAP07,
  // while MAP100 keeps its three digits.
  const std::pair<const char*, const char*> cases[] = {
      {"E1M1", "E1M1"},   {"e4m9", "E4M9"},   {"MAP07", "MAP07"},   {"map7", "MAP07"},
      {"MAP32", "MAP32"}, {"E1M10", "E1M10"}, {"MAP100", "MAP100"},
  };
  for (const auto& [text, name] : cases) EXPECT_EQ(SlotName(Slot(text)), name) << text;
  // A zero episode or number is refused, and so are trailing characters and a fourth digit: MAP100
  // parses, MAP1234 does not.
  for (const char* wrong :
       {"", "E1", "E1M", "EM1", "MAP", "MAP00", "E0M1", "MAPX1", "X1M1", "E1M1A", "MAP1234"})
    EXPECT_FALSE(ParseMapSlot(wrong)) << wrong;
}

struct ExitCase {
  const char* slot;
  Destination normal;
  Destination secret;
};

Destination To(const char* slot) {
  return Destination{Destination::Kind::kSlot, Slot(slot)};
}
constexpr Destination kEpisodeEnd{Destination::Kind::kEndsEpisode, {}};
constexpr Destination kGameEnd{Destination::Kind::kEndsGame, {}};
// A default-constructed Destination is what a slot gives for an exit it does not define, such as
// the secret exit of MAP01.
constexpr Destination kUndefined{};

TEST(SlotRules, ExitsLeadWhereTheEnginesSendThem) {
  // Both exits of an episode's ninth map lead back to the same slot, but which one depends on the
  // episode: E1M9 goes to E1M4, E2M9 to E2M6.
  const ExitCase cases[] = {
      {"E1M1", To("E1M2"), To("E1M9")},    {"E1M3", To("E1M4"), To("E1M9")},
      {"E1M8", kEpisodeEnd, kEpisodeEnd},  {"E1M9", To("E1M4"), To("E1M4")},
      {"E2M9", To("E2M6"), To("E2M6")},    {"E3M9", To("E3M7"), To("E3M7")},
      {"E4M9", To("E4M3"), To("E4M3")},    {"MAP01", To("MAP02"), kUndefined},
      {"MAP15", To("MAP16"), To("MAP31")}, {"MAP31", To("MAP16"), To("MAP32")},
      {"MAP32", To("MAP16"), kUndefined},  {"MAP30", kGameEnd, kUndefined},
  };
  for (const ExitCase& c : cases) {
    EXPECT_EQ(NormalExitOf(Slot(c.slot)), c.normal) << c.slot;
    EXPECT_EQ(SecretExitOf(Slot(c.slot)), c.secret) << c.slot;
  }
  for (const char* secret : {"E1M9", "E3M9", "MAP31", "MAP32"})
    EXPECT_TRUE(IsSecretSlot(Slot(secret)));
  for (const char* plain : {"E1M8", "MAP09", "MAP30"}) EXPECT_FALSE(IsSecretSlot(Slot(plain)));
}

TEST(SlotRules, BossDeathsActOnlyInTheirSlots) {
  // Whole vectors are compared, so the order of MAP07's two rules counts, and a slot without boss
  // rules must give an empty vector.
  const std::pair<const char*, std::vector<BossRule>> cases[] = {
      {"E1M8", {{3003, "BaronOfHell", BossEffect::kLowerFloor666}}},
      {"E2M8", {{16, "Cyberdemon", BossEffect::kExitLevel}}},
      {"E3M8", {{7, "SpiderMastermind", BossEffect::kExitLevel}}},
      {"E4M6", {{16, "Cyberdemon", BossEffect::kOpenDoor666}}},
      {"E4M8", {{7, "SpiderMastermind", BossEffect::kLowerFloor666}}},
      {"MAP07",
       {{67, "Fatso", BossEffect::kLowerFloor666},
        {68, "Arachnotron", BossEffect::kRaiseFloor667}}},
      {"E1M1", {}},
      {"E2M6", {}},
      {"MAP08", {}},
      {"MAP30", {}},
  };
  for (const auto& [slot, rules] : cases) EXPECT_EQ(BossRulesOf(Slot(slot)), rules) << slot;
  // Switch specials: the engines use a bossaction's line before they cross it, and a
  // walk-over special used does nothing.
  const std::pair<BossEffect, int> specials[] = {{BossEffect::kExitLevel, 11},
                                                 {BossEffect::kLowerFloor666, 23},
                                                 {BossEffect::kOpenDoor666, 112},
                                                 {BossEffect::kRaiseFloor667, 158}};
  for (const auto& [effect, special] : specials) EXPECT_EQ(EffectLineSpecial(effect), special);
  EXPECT_EQ(EffectTag(BossEffect::kExitLevel), 0);
  EXPECT_EQ(EffectTag(BossEffect::kRaiseFloor667), 667);
}

TEST(SlotRules, EachSlotHasItsOwnTrack) {
  // Episode 4 borrows its tracks from other episodes: E4M1 plays that of E3M4, and E4M8 that of
  // E2M5.
  const std::pair<const char*, const char*> cases[] = {
      {"E1M1", "D_E1M1"},    {"E3M9", "D_E3M9"},    {"E4M1", "D_E3M4"},
      {"E4M8", "D_E2M5"},    {"MAP01", "D_RUNNIN"}, {"MAP07", "D_SHAWN"},
      {"MAP32", "D_ULTIMA"}, {"MAP33", ""},         {"E5M1", ""},
  };
  for (const auto& [slot, music] : cases) EXPECT_EQ(DefaultMusic(Slot(slot)), music) << slot;
}

// Every level the tools write is a slot, the one its name spells.
TEST(SlotRules, EveryMapNameIsTheSlotItsNameSpells) {
  std::vector<MapName> maps;
  for (int episode = 1; episode <= 9; ++episode)
    for (int mission = 1; mission <= 9; ++mission)
      maps.push_back(*MapName::Episodic(episode, mission));
  for (int number = 1; number <= 99; ++number) maps.push_back(*MapName::Numbered(number));
  for (const MapName& map : maps) {
    // The parse result is compared without being unwrapped, so a name that fails to parse is
    // reported as a mismatch and the loop goes on.
    EXPECT_EQ(SlotOf(map), ParseMapSlot(map.Text())) << map.Text();
    EXPECT_EQ(SlotName(SlotOf(map)), map.Text());
  }
}

}  // namespace
}  // namespace cairnmill::slots

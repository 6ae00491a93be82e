#include "wad/slots/slot_rules.h"

#include <algorithm>
#include <array>

#include "platform/text.h"

namespace cairnmill::slots {

namespace {

MapSlot Doom(int episode, int map) {
  return MapSlot{false, episode, map};
}
MapSlot Doom2(int map) {
  return MapSlot{true, 0, map};
}
Destination To(MapSlot slot) {
  return Destination{Destination::Kind::kSlot, slot};
}

// Where ExM9's exits lead back to (G_DoCompleted).
std::optional<MapSlot> ReturnFromSecret(int episode) {
  // Indexed by episode less one: E1M9 returns to E1M4, E2M9 to E2M6, E3M9 to E3M7 and E4M9 to
  // E4M3. Other episodes have no entry and give nothing.
  static constexpr std::array<int, 4> kReturn{4, 6, 7, 3};
  if (episode < 1 || episode > 4) return std::nullopt;
  return Doom(episode, kReturn[episode - 1]);
}

// Doom II's music, MAP01 to MAP32, in the order of the engines' music table.
constexpr std::array<std::string_view, 32> kDoom2Music{
    "RUNNIN", "STALKS", "COUNTD", "BETWEE", "DOOM",   "THE_DA", "SHAWN",  "DDTBLU",
    "IN_CIT", "DEAD",   "STLKS2", "THEDA2", "DOOM2",  "DDTBL2", "RUNNI2", "DEAD2",
    "STLKS3", "ROMERO", "SHAWN2", "MESSAG", "COUNT2", "DDTBL3", "AMPIE",  "THEDA3",
    "ADRIAN", "MESSG2", "ROMER2", "TENSE",  "SHAWN3", "OPENIN", "EVIL",   "ULTIMA"};
// Ultimate Doom's episode 4 borrows the tracks of the first three.
constexpr std::array<std::string_view, 9> kEpisode4Music{"E3M4", "E3M2", "E3M3", "E1M5", "E2M7",
                                                         "E2M4", "E2M6", "E2M5", "E1M9"};

}  // namespace

// Each rule stands by itself: on MAP07 the Mancubi and the Arachnotrons set off separate effects.
// The same monster can have different rules in different slots, as the Cyberdemon does in E2M8 and
// E4M6, so callers compare whole rules and not just the monster.
std::vector<BossRule> BossRulesOf(const MapSlot& slot) {
  constexpr BossRule kBarons{3003, "BaronOfHell", BossEffect::kLowerFloor666};
  constexpr BossRule kCyberExit{16, "Cyberdemon", BossEffect::kExitLevel};
  constexpr BossRule kSpiderExit{7, "SpiderMastermind", BossEffect::kExitLevel};
  constexpr BossRule kCyberDoor{16, "Cyberdemon", BossEffect::kOpenDoor666};
  constexpr BossRule kSpiderFloor{7, "SpiderMastermind", BossEffect::kLowerFloor666};
  constexpr BossRule kMancubi{67, "Fatso", BossEffect::kLowerFloor666};
  constexpr BossRule kArachnotrons{68, "Arachnotron", BossEffect::kRaiseFloor667};
  if (slot.doom2)
    return slot.map == 7 ? std::vector{kMancubi, kArachnotrons} : std::vector<BossRule>{};
  if (slot == Doom(1, 8)) return {kBarons};
  if (slot == Doom(2, 8)) return {kCyberExit};
  if (slot == Doom(3, 8)) return {kSpiderExit};
  if (slot == Doom(4, 6)) return {kCyberDoor};
  if (slot == Doom(4, 8)) return {kSpiderFloor};
  return {};
}

// Callers look this tag up among a level's sectors. The 0 of an exit names no sector, so they must
// test for kExitLevel first.
int EffectTag(BossEffect effect) {
  switch (effect) {
    case BossEffect::kExitLevel:
      return 0;
    case BossEffect::kRaiseFloor667:
      return 667;
    case BossEffect::kLowerFloor666:
    case BossEffect::kOpenDoor666:
      break;
  }
  return 666;
}

int EffectLineSpecial(BossEffect effect) {
  // The engines run a boss action as a use of a line first, and as a crossing only when
  // the use is refused; a walk-over special is taken as a use that does nothing. So each
  // effect is the switch (S1) that does what A_BossDeath does.
  switch (effect) {
    case BossEffect::kExitLevel:
      return 11;  // S1 exit level
    case BossEffect::kLowerFloor666:
      return 23;  // S1 floor lower to lowest neighbour floor
    case BossEffect::kOpenDoor666:
      return 112;  // S1 blazing door open and stay
    case BossEffect::kRaiseFloor667:
      break;
  }
  // Boom's S1 floor raise by shortest lower texture: vanilla has no switch for it, so
  // engines in a vanilla compatibility level (a vanilla demo) do not run it.
  return 158;
}

Destination NormalExitOf(const MapSlot& slot) {
  if (slot.doom2) {
    if (slot.map == 30) return Destination{Destination::Kind::kEndsGame, {}};
    // Both secret maps rejoin at MAP16, the map that follows MAP15, where the way to MAP31 starts.
    if (slot.map == 31 || slot.map == 32) return To(Doom2(16));
    return To(Doom2(slot.map + 1));
  }
  if (slot.map == 8) return Destination{Destination::Kind::kEndsEpisode, {}};
  // Has to come before the general step to the next map, which would send E1M9 to E1M10. From
  // episode 5 on no return is known, so the result stays kUndefined.
  if (slot.map == 9) {
    if (const auto back = ReturnFromSecret(slot.episode)) return To(*back);
    return Destination{};
  }
  return To(Doom(slot.episode, slot.map + 1));
}

Destination SecretExitOf(const MapSlot& slot) {
  if (slot.doom2) {
    if (slot.map == 15) return To(Doom2(31));
    if (slot.map == 31) return To(Doom2(32));
    // Outside MAP15 and MAP31 a Doom II secret exit has no target here, and that includes MAP32.
    return Destination{};
  }
  // In these two maps a secret exit does the same as a normal one: E1M8 ends the episode and E1M9
  // leads to E1M4.
  if (slot.map == 8 || slot.map == 9) return NormalExitOf(slot);
  return To(Doom(slot.episode, 9));
}

bool IsSecretSlot(const MapSlot& slot) {
  return slot.doom2 ? (slot.map == 31 || slot.map == 32) : slot.map == 9;
}

// The tables start at map 1, hence the index `map - 1`: MAP07 gives "D_SHAWN" and E4M1 gives
// "D_E3M4". A map of 0 would read before the table, so it must not be passed. Slots past the
// tables give an empty string.
std::string DefaultMusic(const MapSlot& slot) {
  if (slot.doom2) {
    if (slot.map > static_cast<int>(kDoom2Music.size())) return {};
    return "D_" + std::string(kDoom2Music[slot.map - 1]);
  }
  if (slot.map > 9) return {};
  if (slot.episode == 4) return "D_" + std::string(kEpisode4Music[slot.map - 1]);
  if (slot.episode > 3) return {};
  return "D_" + SlotName(slot);
}

std::string DefaultSky(const MapSlot& slot) {
  if (slot.doom2) return slot.map < 12 ? "SKY1" : slot.map < 21 ? "SKY2" : "SKY3";
  return slot.episode >= 1 && slot.episode <= 4 ? "SKY" + std::to_string(slot.episode) : "SKY1";
}

// Letter case does not matter, as the name is put in capitals before it is compared.
bool IsGameSky(std::string_view sky, bool doom2) {
  const std::string name = UpperCased(sky);
  return name == "SKY1" || name == "SKY2" || name == "SKY3" || (!doom2 && name == "SKY4");
}

bool IsGameTrack(std::string_view lump, bool doom2) {
  const std::string name = UpperCased(lump);
  constexpr std::array<std::string_view, 5> kDoomOthers{"D_INTER", "D_INTRO", "D_INTROA",
                                                        "D_VICTOR", "D_BUNNY"};
  constexpr std::array<std::string_view, 3> kDoom2Others{"D_DM2TTL", "D_DM2INT", "D_READ_M"};
  if (doom2) {
    for (const std::string_view track : kDoom2Music)
      if (name == "D_" + std::string(track)) return true;
    return std::find(kDoom2Others.begin(), kDoom2Others.end(), name) != kDoom2Others.end();
  }
  // Episode 4 needs no round of its own, because its table names only tracks of episodes 1 to 3.
  for (int episode = 1; episode <= 3; ++episode)
    for (int map = 1; map <= 9; ++map)
      if (name == DefaultMusic(Doom(episode, map))) return true;
  return std::find(kDoomOthers.begin(), kDoomOthers.end(), name) != kDoomOthers.end();
}

}  // namespace cairnmill::slots

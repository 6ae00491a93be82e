// What the engines tie to a level's slot rather than to the level: the boss deaths that
// end it or open it (A_BossDeath), where its exits lead (G_DoCompleted), which slots end
// an episode or the game, and the music a slot plays when nothing says otherwise.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wad/map_slot.h"

namespace cairnmill::slots {

enum class BossEffect { kExitLevel, kLowerFloor666, kOpenDoor666, kRaiseFloor667 };

struct BossRule {
  int thingType = 0;            // the editor number of the monster whose kind must all die
  std::string_view thingClass;  // its name in a UMAPINFO bossaction
  BossEffect effect = BossEffect::kExitLevel;
  friend bool operator==(const BossRule&, const BossRule&) = default;
};
// The rules the slot's boss deaths follow (Ultimate Doom's and Doom II's).
std::vector<BossRule> BossRulesOf(const MapSlot& slot);
// The tag the effect acts on (0 for the exit).
int EffectTag(BossEffect effect);
// The switch line special that does the same, for a bossaction.
int EffectLineSpecial(BossEffect effect);

// Where an exit leads: another slot, the end of the episode or game, or nowhere the
// engines define.
struct Destination {
  enum class Kind { kSlot, kEndsEpisode, kEndsGame, kUndefined };
  Kind kind = Kind::kUndefined;
  MapSlot slot;
  friend bool operator==(const Destination&, const Destination&) = default;
};
Destination NormalExitOf(const MapSlot& slot);
Destination SecretExitOf(const MapSlot& slot);
// ExM9, MAP31 and MAP32: reached only by a secret exit.
bool IsSecretSlot(const MapSlot& slot);

// The lump the slot plays when nothing names another: D_ExMy, or Doom II's table.
std::string DefaultMusic(const MapSlot& slot);
// The sky the engines give a slot: by episode for ExMy (SKY1 for episodes past 4), by
// map range for MAPxx (SKY1 to MAP11, SKY2 to MAP20, SKY3 after).
std::string DefaultSky(const MapSlot& slot);
// Whether the game's IWAD has that sky: Doom has SKY1 to SKY4, Doom II SKY1 to SKY3.
bool IsGameSky(std::string_view sky, bool doom2);
// A music lump the game's IWAD holds: a level's track, or the title, intermission,
// text-screen or ending music ("D_INTER", "D_DM2TTL").
bool IsGameTrack(std::string_view lump, bool doom2);

}  // namespace cairnmill::slots

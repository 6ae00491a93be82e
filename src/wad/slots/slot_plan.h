// The UMAPINFO lump for a pack and the warnings where a level's behaviour depends on the
// slot it is moved to: worked out from the levels' slots, their own data and what their
// sources say about them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "wad/slots/level_facts.h"
#include "wad/slots/slot_rules.h"
#include "wad/umapinfo/level_names.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::slots {

// What one source file says about its levels besides their map data.
struct SourceInfo {
  std::optional<umapinfo::Document> umapinfo;
  std::optional<std::string> umapinfoError;  // why its UMAPINFO could not be read
  std::map<std::string, umapinfo::MapInfoLevel> mapinfo;
  std::map<std::string, std::string> dehackedNames;
  // The thing numbers its DEHACKED gives to things; read only when a level of the source
  // places a thing the game does not define.
  std::set<int> dehackedThings;
};

struct PackLevel {
  MapSlot target;
  MapSlot source;
  std::string file;  // the source file; levels of the same file share it
  const SourceInfo* info = nullptr;
  LevelFacts facts;
  std::optional<std::string> givenName;       // from the command line
  std::optional<std::string> carriedMusic{};  // the slot's track carried with the level
  // The tracks the source's map information names, carried: source's name to the pack's.
  std::map<std::string, std::string> namedMusic{};
  // The build carries the tracks the sources hold: one that is not carried is not there.
  bool musicCarried = false;
  // The source's own picture of the level's name (WILVxy, CWILVnn for its source slot),
  // when it holds one, and the lump the pack would carry it under.
  struct NamePicture {
    std::string sourceLump;
    std::string packLump;
  };
  std::optional<NamePicture> namePicture{};
  bool patchCarried = false;  // the pack carries its source's DEHACKED
};

struct SlotWarning {
  MapSlot target;
  std::string file;
  MapSlot source;
  std::string message;
  friend bool operator==(const SlotWarning&, const SlotWarning&) = default;
};

// A source's picture of a level's name that the UMAPINFO names as its levelpic.
struct CarriedPicture {
  std::string file;
  std::string sourceLump;
  std::string packLump;
  friend bool operator==(const CarriedPicture&, const CarriedPicture&) = default;
};

struct PackOutcome {
  std::optional<umapinfo::Document> umapinfo;  // only when asked for
  std::vector<SlotWarning> warnings;
  std::vector<CarriedPicture> pictures;  // for the pack to carry, in the entries' order
};

// The game's picture of the name of the level in `slot` (WILV00 for E1M1, CWILV00 for
// MAP01); nothing for a slot the game has no picture for.
std::optional<std::string> GameNamePicture(const MapSlot& slot);

// The source's UMAPINFO entry for the level, if it has one.
const umapinfo::MapEntry* SourceEntryOf(const PackLevel& level);

// The game's own New Game menu: how many episodes it offers (Doom's four, three for a
// game without E4M1) and whose names they bear, which dsda-doom and woof draw as text
// where a PWAD's UMAPINFO lists them again.
struct GameMenu {
  int episodes = 4;
  bool freedoom = false;  // Freedoom's (its IWAD holds a FREEDOOM lump): its own names
};

// `levels` in any order, one per target slot. `endAfterLast`: the last filled slot of
// each game ends the game (endgame = true) instead of going on to the game's next level.
// A filled episode past the `menu`'s gets an `episode` entry. The engines list such
// entries after the game's own episodes, drawn blank, so once the lump has one (the
// pack's, or one a source's entry brings) its first is preceded by `episode = clear` and
// the game's episodes get one too, with the game's picture and name, at their first maps,
// in order, as far as the menu's eight places go (the ones the pack fills first); a
// warning names those left off.
PackOutcome PlanSlots(const std::vector<PackLevel>& levels, bool writeUmapinfo,
                      bool endAfterLast = false, GameMenu menu = {});

// The slots of a pack, and where each source level went.
class PackSlots {
 public:
  explicit PackSlots(const std::vector<PackLevel>& levels, int menuEpisodes = 4);
  bool Filled(const MapSlot& slot) const { return filled_.contains(slot); }
  // The slot a level of `file` now fills, if the pack holds it.
  std::optional<MapSlot> NewSlotOf(const std::string& file, const MapSlot& source) const;
  // The first filled slot after `slot` (or at it, with `inclusive`) in the pack's order,
  // of the same game and not a secret level.
  std::optional<MapSlot> NextInOrder(const MapSlot& slot, bool inclusive) const;
  // The pack's last level of that game: its last filled slot but a secret level, or its
  // last secret level when it has no other.
  std::optional<MapSlot> LastOfGame(bool doom2) const;
  // Doom's filled episodes past the menu's (the fourth, or the third in a game without
  // E4M1), which no new-game menu offers: the first filled slot of each.
  std::vector<MapSlot> UnlistedEpisodeStarts() const;

 private:
  std::set<MapSlot> filled_;
  int menuEpisodes_ = 4;
  std::map<std::pair<std::string, MapSlot>, MapSlot> bySource_;
};

// Slot warnings (slot_warnings.cpp). Each names what the level needs and the slot lacks.
std::vector<BossRule> NeededBossRules(const PackLevel& level);
std::vector<BossRule> MissingBossRules(const PackLevel& level);
// The new slot's rules that would act on the level where its own slot's do not (killing
// every Cyberdemon of a level moved into E2M8 ends it).
std::vector<BossRule> GainedBossRules(const PackLevel& level);
std::string DescribeBossRule(const BossRule& rule, const MapSlot& slot);
// `written` is the secret or normal exit the UMAPINFO entry names, when one is written.
std::optional<std::string> SecretExitProblem(const PackLevel& level, const PackSlots& slots,
                                             const std::optional<MapSlot>& written);
std::optional<std::string> WayBackProblem(const PackLevel& level, const PackSlots& slots,
                                          const std::optional<MapSlot>& written);
std::optional<std::string> EndingNote(const PackLevel& level);
// What --list says about a level in its own slot: the boss rules its ending needs, its
// secret exit.
std::vector<std::string> LevelNotes(const MapSlot& slot, const LevelFacts& facts);

}  // namespace cairnmill::slots

/*
 * Finds which of a map entry's three-valued boss actions has the line special with the highest
 * need, and returns that need with the action's text and the reason.
 */
#include "wad/umapinfo/boss_action_needs.h"

#include <cstdlib>

namespace cairnmill::umapinfo {

BossActionsNeed NeedOfBossActions(const MapEntry& entry) {
  BossActionsNeed found;
  for (const Property& property : entry.properties) {
    // `bossaction = clear` runs nothing.
    if (property.key != "bossaction" || property.values.size() != 3) continue;
    const compat::Need special =
        compat::LineSpecialNeed(std::atoi(property.values[1].text.c_str()));
    // On a tie the earlier action stays, so need, action and special describe the same property.
    if (special.level <= found.need.level) continue;
    found.need.Raise(special.level, special.reason + " of its UMAPINFO bossaction");
    found.action =
        property.values[0].text + ", " + property.values[1].text + ", " + property.values[2].text;
    found.special = special.reason;
  }
  return found;
}

}  // namespace cairnmill::umapinfo

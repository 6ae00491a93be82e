// What a UMAPINFO entry asks of the compatibility level: each boss action runs a line
// special as a switch or a walk-over line would, which only the levels that define the
// special run.
#pragma once

#include <string>

#include "wad/compat_level.h"
#include "wad/umapinfo/umapinfo_document.h"

namespace cairnmill::umapinfo {

struct BossActionsNeed {
  compat::Need need;    // its reason ends " of its UMAPINFO bossaction"
  std::string action;   // the boss action that asks for the most: "arachnotron, 158, 667"
  std::string special;  // what its special is: "Boom's line special 158"
};
BossActionsNeed NeedOfBossActions(const MapEntry& entry);

}  // namespace cairnmill::umapinfo

// The thing numbers the games define (their editor numbers), for --check: a level that
// places another number fails in vanilla engines ("P_SpawnMapThing: Unknown type") and
// shows nothing in the others.
#pragma once

#include <set>
#include <string_view>

#include "wad/game.h"

namespace cairnmill {

bool GameDefinesThing(Game game, int type);

// The thing numbers a DEHACKED patch gives to things ("ID # = N" in a Thing block), which
// a level may place.
std::set<int> DehackedThingNumbers(std::string_view patch);

}  // namespace cairnmill

// The thing numbers the games define (their editor numbers), for --check: a level that
// places another number fails in vanilla engines ("P_SpawnMapThing: Unknown type") and
// shows nothing in the others.
#pragma once

namespace cairnmill::resources {

enum class Game { kDoom, kDoom2 };

bool GameDefinesThing(Game game, int type);

}  // namespace cairnmill::resources

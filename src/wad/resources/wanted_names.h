// The names a level needs from its source: what it uses, and what must come with it whole
// for the engines to animate it (an animation's frames, a switch's two halves).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "wad/resources/resource_catalog.h"

namespace cairnmill::resources {

// The textures (or flats) of `used` the source defines, and every frame of an animation
// and both sides of a switch of which the level uses one.
std::set<std::string> WantedNames(const std::set<std::string>& used, const ResourceCatalog& source,
                                  bool textures);

// The source's ranges of textures (or flats) that go together: each animation's frames
// in the source's order, and each switch's two halves the source defines both of.
std::vector<std::vector<std::string>> WholeRanges(const ResourceCatalog& source, bool textures);

}  // namespace cairnmill::resources

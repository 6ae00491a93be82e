/*
 * Widens a set of used names to the groups that must stay together, and lists those groups for a
 * whole source. Both functions take frames from AnimationFrames over the source's own texture or
 * flat order, then add switch pairs for textures alone.
 */
#include "wad/resources/wanted_names.h"

#include <algorithm>

#include "wad/resources/animations.h"

namespace cairnmill::resources {

std::set<std::string> WantedNames(const std::set<std::string>& used, const ResourceCatalog& source,
                                  bool textures) {
  const auto defined = [&](const std::string& name) {
    return textures ? source.FindTexture(name) != nullptr : source.FlatLump(name).has_value();
  };
  std::set<std::string> wanted;
  for (const std::string& name : used) {
    // A used name the source does not define is dropped without an error.
    if (defined(name)) wanted.insert(name);
  }
  const std::vector<std::string>& order = textures ? source.TextureOrder() : source.FlatOrder();
  for (const Animation& animation : source.Animated()) {
    if (animation.texture != textures) continue;
    const std::vector<std::string> frames = AnimationFrames(order, animation.first, animation.last);
    // Tested against `used`, not `wanted`, so frames brought in by one animation do not pull in
    // another. With frames A, B, C and only B used, all three are wanted.
    if (std::none_of(frames.begin(), frames.end(), [&](auto& f) { return used.contains(f); })) {
      continue;
    }
    for (const std::string& frame : frames) wanted.insert(frame);
  }
  if (!textures) return wanted;
  for (const SwitchPair& pair : source.Switches()) {
    // One used half is enough, but a pair with an undefined half adds nothing here.
    if ((used.contains(pair.off) || used.contains(pair.on)) && defined(pair.off) &&
        defined(pair.on)) {
      wanted.insert(pair.off);
      wanted.insert(pair.on);
    }
  }
  return wanted;
}

std::vector<std::vector<std::string>> WholeRanges(const ResourceCatalog& source, bool textures) {
  std::vector<std::vector<std::string>> ranges;
  const std::vector<std::string>& order = textures ? source.TextureOrder() : source.FlatOrder();
  for (const Animation& animation : source.Animated()) {
    if (animation.texture == textures)
      ranges.push_back(AnimationFrames(order, animation.first, animation.last));
  }
  if (!textures) return ranges;
  for (const SwitchPair& pair : source.Switches()) {
    if (source.FindTexture(pair.off) != nullptr && source.FindTexture(pair.on) != nullptr)
      ranges.push_back({pair.off, pair.on});
  }
  return ranges;
}

}  // namespace cairnmill::resources

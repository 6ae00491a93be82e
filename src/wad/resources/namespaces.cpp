#include "wad/resources/namespaces.h"

namespace cairnmill::resources {

namespace {

enum class Space { kGlobal, kFlats, kSprites };

bool IsMarker(const std::string& name, std::string_view suffix) {
  return name.size() > suffix.size() && name.ends_with(suffix);
}

// The namespace a marker opens or closes, or the current one when it is not a marker.
Space Transition(const std::string& name, Space current) {
  if (name == "F_START" || name == "FF_START") return Space::kFlats;
  if (name == "S_START" || name == "SS_START") return Space::kSprites;
  if (name == "F_END" || name == "FF_END")
    return current == Space::kFlats ? Space::kGlobal : current;
  if (name == "S_END" || name == "SS_END") {
    return current == Space::kSprites ? Space::kGlobal : current;
  }
  return current;
}

}  // namespace

ResourceDirectory ScanNamespaces(const std::vector<IndexedLump>& lumps) {
  ResourceDirectory directory;
  Space space = Space::kGlobal;
  for (size_t i = 0; i < lumps.size(); ++i) {
    const IndexedLump& lump = lumps[i];
    const Space next = Transition(lump.name, space);
    const bool marker =
        next != space ||
        (lump.size == 0 && (IsMarker(lump.name, "_START") || IsMarker(lump.name, "_END")));
    space = next;
    if (marker) continue;
    if (space == Space::kFlats) {
      directory.flats[lump.name] = i;
      directory.flatOrder.push_back(lump.name);
    } else if (space == Space::kGlobal && lump.size > 0) {
      directory.loose[lump.name] = i;
    }
  }
  return directory;
}

}  // namespace cairnmill::resources

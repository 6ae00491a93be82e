/*
 * Splits a WAD's directory into flats and loose lumps in one pass, then answers name lookups by
 * binary search. ScanNamespaces carries the current namespace from lump to lump, and Transition
 * changes it at start and end markers. The two tables hold names as packed integers and are sorted
 * once after the pass, which Find depends on.
 */
#include "wad/resources/namespaces.h"

#include <algorithm>

namespace cairnmill::resources {

namespace {

enum class Space { kGlobal, kFlats, kSprites };

// The strict size test asks for at least one character before the suffix: F1_START matches, a lump
// named just _START does not.
bool IsMarker(const std::string& name, std::string_view suffix) {
  return name.size() > suffix.size() && name.ends_with(suffix);
}

uint64_t KeyOf(std::string_view name) {
  return LookupKey(MakeLumpName(name));
}

// The namespace a marker opens or closes, or the current one when it is not a marker.
// Asked of every lump: names are compared as numbers.
Space Transition(uint64_t name, Space current) {
  // The keys are static, so they are computed on the first call and not once per lump.
  static const uint64_t kFStart = KeyOf("F_START"), kFfStart = KeyOf("FF_START");
  static const uint64_t kSStart = KeyOf("S_START"), kSsStart = KeyOf("SS_START");
  static const uint64_t kFEnd = KeyOf("F_END"), kFfEnd = KeyOf("FF_END");
  static const uint64_t kSEnd = KeyOf("S_END"), kSsEnd = KeyOf("SS_END");
  if (name == kFStart || name == kFfStart) return Space::kFlats;
  if (name == kSStart || name == kSsStart) return Space::kSprites;
  // An end marker closes only its own namespace: F_END among sprites changes nothing. A start
  // marker takes effect from any state.
  if (name == kFEnd || name == kFfEnd) return current == Space::kFlats ? Space::kGlobal : current;
  if (name == kSEnd || name == kSsEnd) {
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
    const Space next = Transition(KeyOf(lump.name), space);
    // A lump that changes the namespace is a marker whatever its size. The name test catches those
    // that change nothing, such as F1_START among flats, and asks for zero size so that a lump
    // with data is kept as an ordinary entry.
    const bool marker =
        next != space ||
        (lump.size == 0 && (IsMarker(lump.name, "_START") || IsMarker(lump.name, "_END")));
    space = next;
    if (marker) continue;
    if (space == Space::kFlats) {
      directory.flats.Add(lump.name, i);
      // This list keeps repeated names, while the lookup table drops all but one of each.
      directory.flatOrder.push_back(lump.name);
    } else if (space == Space::kGlobal && lump.size > 0) {
      directory.loose.Add(lump.name, i);
    }
  }
  directory.flats.Sort();
  directory.loose.Sort();
  return directory;
}

void LumpsByName::Add(std::string_view name, size_t index) {
  lumps_.emplace_back(KeyOf(name), index);
}

void LumpsByName::Sort() {
  // By name, and the last of each name first, which is the one kept.
  std::sort(lumps_.begin(), lumps_.end(), [](const auto& a, const auto& b) {
    // Entries of one name at indexes 12 and 40 sort as 40, 12; unique keeps the front one, so Find
    // returns 40.
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  lumps_.erase(std::unique(lumps_.begin(), lumps_.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               lumps_.end());
}

std::optional<size_t> LumpsByName::Find(std::string_view name) const {
  if (name.empty() || name.size() > sizeof(LumpName)) return std::nullopt;
  const uint64_t key = LookupKey(MakeLumpName(name));
  const auto found = std::lower_bound(lumps_.begin(), lumps_.end(), key,
                                      [](const auto& lump, uint64_t k) { return lump.first < k; });
  // lower_bound stops at the first key not below the wanted one, which may belong to another name,
  // hence the equality test.
  if (found == lumps_.end() || found->first != key) return std::nullopt;
  return found->second;
}

}  // namespace cairnmill::resources

// Where a WAD keeps its flats and patches. The engines take flats only from between
// F_START/FF_START and F_END/FF_END (sub-markers such as F1_START inside are ignored),
// and patches by name from anywhere outside the flat and sprite namespaces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wad/resources/wad_index.h"

namespace cairnmill::resources {

// Lump indexes by name, the last of each name: one block of numbers, sorted once. An
// IWAD holds thousands of lumps, and a build asks for the few its levels name.
class LumpsByName {
 public:
  // `name` as CanonicalName gives it (eight bytes at most).
  void Add(std::string_view name, size_t index);
  // Once every lump is added.
  void Sort();
  // `name` as CanonicalName gives it.
  std::optional<size_t> Find(std::string_view name) const;

 private:
  std::vector<std::pair<uint64_t, size_t>> lumps_;  // by LookupKey
};

struct ResourceDirectory {
  LumpsByName flats;                   // the flats
  std::vector<std::string> flatOrder;  // directory order, which flat animations follow
  LumpsByName loose;                   // lumps outside the flat and sprite namespaces
};

ResourceDirectory ScanNamespaces(const std::vector<IndexedLump>& lumps);

}  // namespace cairnmill::resources

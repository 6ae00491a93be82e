// Where a WAD keeps its flats and patches. The engines take flats only from between
// F_START/FF_START and F_END/FF_END (sub-markers such as F1_START inside are ignored),
// and patches by name from anywhere outside the flat and sprite namespaces.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "wad/resources/wad_index.h"

namespace cairnmill::resources {

struct ResourceDirectory {
  std::map<std::string, size_t> flats;  // name to lump index, the last of each name
  std::vector<std::string> flatOrder;   // directory order, which flat animations follow
  std::map<std::string, size_t> loose;  // lumps outside the flat and sprite namespaces
};

ResourceDirectory ScanNamespaces(const std::vector<IndexedLump>& lumps);

}  // namespace cairnmill::resources

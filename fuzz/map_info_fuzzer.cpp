// Feeds arbitrary text to the readers of map information a source may hold: UMAPINFO
// (what it reads must be written back and read again to the same entries), MAPINFO,
// DEHACKED and UDMF text maps (which must only never crash).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "wad/slots/level_facts.h"
#include "wad/umapinfo/level_names.h"
#include "wad/umapinfo/umapinfo_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace cairnmill::umapinfo;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ParseOutcome first = Parse(text);
  if (first.document) {
    const ParseOutcome second = Parse(Write(*first.document));
    if (!second.document || second.document->entries != first.document->entries) std::abort();
  }
  ReadMapInfoLevels(text);
  ReadDehackedLevelNames(text);
  cairnmill::slots::ReadUdmfFacts(text);
  return 0;
}

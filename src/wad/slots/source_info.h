// Reads from a source WAD what the UMAPINFO plan and the slot warnings need: its map
// information lumps (UMAPINFO, ZMAPINFO or MAPINFO, DEHACKED) and the lumps of the levels
// asked for that tell how they end.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "wad/pwad_writer.h"
#include "wad/slots/level_facts.h"
#include "wad/slots/slot_plan.h"
#include "wad/source_levels.h"

namespace cairnmill::slots {

struct SourceReading {
  SourceInfo info;
  bool hasUmapinfo = false;
  // Map information lumps that reach past the end of the file: the build does not copy
  // them, so they are passed over with a note instead of failing it.
  std::vector<std::string> damagedLumps;
  std::map<std::string, LevelFacts> levels;  // keyed by map name in upper case; found only
};

// Facts of levels already read, by level name in upper case.
using KnownLevelFacts = std::map<std::string, LevelFacts>;

// From the source as the build reads it. Throws WadError as the build would for its
// lumps. The last lump of a name counts, as in the engines. withNames: the level names and
// the order the source's MAPINFO and DEHACKED give too, which only a UMAPINFO lump
// written for the pack needs; its UMAPINFO is read either way (its boss actions bear on
// the slot warnings). The facts of a level in `known` are not read again.
SourceReading ReadSource(const SourceLevels& source, const std::set<std::string>& levelNames,
                         bool withNames = true, const KnownLevelFacts* known = nullptr);

// Takes the facts of the levels a build copies from the bytes it copies, so that their
// lumps are read once. A level whose lumps the facts come from share bytes is left out
// (ReadSource reads it then), as is one whose copy did not end.
class CopiedLevelFacts : public LevelCopyWatcher {
 public:
  void LevelStarts(const LevelRequest& request, const SourceLevel& level) override;
  void Copied(int64_t sourceOffset, std::span<const uint8_t> bytes) override;
  void LevelEnds() override;
  // The facts of the source file at `path` taken so far.
  const KnownLevelFacts* Of(const std::string& path) const;

 private:
  struct Watched {
    FactsLump lump;
    int64_t next;  // the source offset of the next byte wanted
    int64_t end;
  };
  void Fail() { watching_ = false; }

  bool watching_ = false;
  std::string path_;
  std::string level_;
  std::vector<Watched> watched_;
  const Watched* reading_ = nullptr;  // the lump begun and not yet ended
  LevelFactsReader reader_{LevelFormat::kDoom};
  std::map<std::string, KnownLevelFacts> facts_;  // by source file
};

}  // namespace cairnmill::slots

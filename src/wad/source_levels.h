// The levels of one source WAD, found in one walk of its directory by the level rule.
// A build reads each source this way once and takes every slot's level from the result.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "wad/level_lumps.h"
#include "wad/map_name.h"
#include "wad/source_wad.h"

namespace cairnmill {

struct LevelLump {
  WadDirectoryEntry entry;
  LumpRole role = LumpRole::kMapLump;
};

struct SourceLevel {
  MapName map;
  LevelFormat format = LevelFormat::kDoom;
  bool glNodes = false;
  bool complete = true;                // false: a UDMF level without its ENDMAP
  std::optional<LumpName> notCarried;  // a lump of the level's kind that ended it
  std::vector<LevelLump> lumps;        // the marker first, in directory order
};

// Told of each entry as the walk reads it; asked now and then whether to stop.
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  virtual void EntryExamined(const LumpName& /*name*/) {}
  // True stops the work as a failure (WadError kInterrupted), with nothing written.
  virtual bool StopRequested() { return false; }
};

// Puts levels together from directory entries given in order, by the level rule, and
// hands each to `found` when it ends (the last at Close).
class LevelAssembly {
 public:
  explicit LevelAssembly(const std::function<void(SourceLevel&&)>& found) : found_(found) {}
  void Add(const WadDirectoryEntry& entry);
  void Close();

 private:
  const std::function<void(SourceLevel&&)>& found_;
  std::optional<SourceLevel> level_;
  std::optional<LevelLumpRule> rule_;
};

// Reads the rest of the directory of `source` once, in order, handing each level to
// `found` when it ends. Throws WadError (kDamaged, or kInterrupted when asked to stop).
void ScanLevels(SourceWad& source, ScanProgress& progress,
                const std::function<void(SourceLevel&&)>& found);

// Every level name of a source with its last copy, the one the engines play.
class SourceLevels {
 public:
  // Opens `path` and reads its directory once. Throws WadError.
  SourceLevels(const std::string& path, ScanProgress& progress);

  SourceWad& Source() { return source_; }
  const SourceLevel* Last(const MapName& map) const;
  int Copies(const MapName& map) const;

 private:
  SourceWad source_;
  std::map<MapName, SourceLevel> last_;
  std::map<MapName, int> copies_;
};

}  // namespace cairnmill

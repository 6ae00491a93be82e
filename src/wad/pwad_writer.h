// The builder's core: reads the levels the slots name out of their source WADs and
// writes the output PWAD, reporting what it does to an observer. The interactive build
// and cairnmill-build both run this, so they write the same bytes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "wad/lump_bytes.h"
#include "wad/map_name.h"
#include "wad/source_levels.h"
#include "wad/wad_error.h"
#include "wad/wad_format.h"

namespace cairnmill {

// The level a slot takes: level `source` of the file at `path`.
struct LevelRequest {
  LevelRequest() = default;
  LevelRequest(std::string file, MapName level) : path(std::move(file)), source(level) {}
  // Level ExMy (episode and mission 1 to 9).
  LevelRequest(std::string file, int episode, int mission);

  std::string path;
  MapName source;
};

// Asked once per target when the build reaches it; nothing means the target is not used.
using TargetRequests = std::function<std::optional<LevelRequest>(const MapName& target)>;
// The interactive tool's form: asked for E1M1 ... E3M9 in turn.
using SlotRequests = std::function<std::optional<LevelRequest>(int episode, int mission)>;

// A lump written after the levels, with bytes of its own (a lump info file, say).
struct ExtraLump {
  LumpName name{};
  std::vector<uint8_t> data;
};

// A level's lumps written with bytes made as they are written instead of copied, by name.
using RewrittenLumps = std::map<std::string, std::shared_ptr<const LumpProducer>>;

struct BuildPlan {
  std::vector<MapName> targets;  // in the order they are written
  TargetRequests requests;
  // cairnmill-build: a level that is not in its source fails the build. The interactive
  // tool skips the slot instead (and its observer beeps).
  bool missingLevelFails = false;
  std::vector<ExtraLump> extraLumps;  // written after the last level, in this order
  // Map lumps written with other bytes than their source's (a level whose resources
  // were renamed): by target, then by the lump's name as PrintableName gives it.
  std::map<MapName, RewrittenLumps> rewrittenLumps;
  // The sources the plan's other parts were read from, which the build then reads too;
  // without a table the build opens its own.
  SourceTable* sources = nullptr;
};

class BuildObserver : public ScanProgress {
 public:
  // A target is reached, used or not.
  virtual void SlotReached(const MapName& /*target*/) {}
  // The requested level is not in its source; the slot adds nothing (unless the plan
  // makes this a failure).
  virtual void LevelMissing(const MapName& /*target*/, const LevelRequest& /*request*/) {}
  // The source holds the level `copies` times; the last is taken, as engines play it.
  virtual void LevelDuplicated(const MapName& /*target*/, const LevelRequest& /*request*/,
                               int /*copies*/) {}
  // A lump that looks like the level's own but is not carried with it.
  virtual void LumpLeftOut(const MapName& /*target*/, const LevelRequest& /*request*/,
                           const LumpName& /*lump*/) {}
};

// Shown the bytes of each level as the build copies them, so that what is read from a
// level's lumps needs no read of its own. A rewritten lump is not shown.
class LevelCopyWatcher {
 public:
  virtual ~LevelCopyWatcher() = default;
  // The level of `request` is about to be copied.
  virtual void LevelStarts(const LevelRequest& request, const SourceLevel& level) = 0;
  // Bytes of the level's source file from `sourceOffset` on, in the order they are copied.
  virtual void Copied(int64_t sourceOffset, std::span<const uint8_t> bytes) = 0;
  // Every lump of the level has been copied.
  virtual void LevelEnds() = 0;
};

// Whether a build may replace what is at `outputPath`: nothing, or a regular file that
// can be read and is no IWAD (kCantWrite otherwise).
std::optional<WadFailure> CheckReplaceableOutput(const std::string& outputPath);

// The 27 slots E1M1 ... E3M9 in order.
std::vector<MapName> EpisodicSlots();

// Writes the PWAD at `outputPath` (a POSIX path) from the plan. Each distinct source is
// opened once and its directory read once, in the plan's table where it has one. On
// success the file is complete and on disk; on any error nothing at `outputPath` has
// changed and no temporary file is left. `directory` receives the output directory from
// index 1. `watcher`, when given, is shown each level as it is copied.
std::optional<WadFailure> WritePwad(const std::string& outputPath, const BuildPlan& plan,
                                    BuildObserver& observer,
                                    std::vector<WadDirectoryEntry>& directory,
                                    LevelCopyWatcher* watcher = nullptr);
// The interactive tool's build: the 27 slots, a level not found skipped.
std::optional<WadFailure> WritePwad(const std::string& outputPath, const SlotRequests& requests,
                                    BuildObserver& observer,
                                    std::vector<WadDirectoryEntry>& directory);

}  // namespace cairnmill

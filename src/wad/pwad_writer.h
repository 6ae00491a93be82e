// The builder's core: reads the levels the slots name out of their source WADs and
// writes the output PWAD, reporting what it does to an observer. The interactive build
// and cairnmill-build both run this, so they write the same bytes.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "wad/wad_format.h"

namespace cairnmill {

// The level a slot takes: level ExMy of the file at `path`.
struct LevelRequest {
  std::string path;
  int sourceEpisode = 0;
  int sourceMission = 0;
};

// Asked once per target slot, in the order E1M1 ... E3M9, when the build reaches it;
// nothing means the slot is not used.
using SlotRequests = std::function<std::optional<LevelRequest>(int episode, int mission)>;

class BuildObserver {
 public:
  virtual ~BuildObserver() = default;
  // A target slot is reached, used or not.
  virtual void SlotReached(int /*episode*/, int /*mission*/) {}
  // A source directory entry has been read (while searching for the marker or copying).
  virtual void EntryExamined(const LumpName& /*name*/) {}
  // The requested level is not in its source; the slot adds nothing.
  virtual void LevelMissing(int /*episode*/, int /*mission*/, const LevelRequest& /*request*/) {}
  // Asked between lumps, between copy blocks within a lump and once before the output
  // replaces its name: true stops the build as a failure, with nothing written. Once
  // that last answer was false, the build completes (or fails on its own).
  virtual bool StopRequested() { return false; }
};

enum class BuildError {
  kNone,
  kNotAWad,      // a source that cannot be opened or is not an IWAD or PWAD
  kDamaged,      // a source whose header, directory or a copied lump does not fit in it
  kCantWrite,    // the output cannot be written, or its name is an IWAD's
  kOutOfMemory,  // memory ran out (a limit such as ulimit -v)
  kInterrupted   // the observer asked the build to stop
};

struct BuildOutcome {
  BuildError error = BuildError::kNone;
  std::string file;    // the file the error is about
  std::string reason;  // why, in a few words
  bool Ok() const { return error == BuildError::kNone; }
};

// Writes the PWAD at `outputPath` (a POSIX path) from the slots. On success the file is
// complete and on disk; on any error nothing at `outputPath` has changed and no
// temporary file is left. `directory` receives the output directory from index 1.
BuildOutcome WritePwad(const std::string& outputPath, const SlotRequests& requests,
                       BuildObserver& observer, std::vector<WadDirectoryEntry>& directory);

}  // namespace cairnmill

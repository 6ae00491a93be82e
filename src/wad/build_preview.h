// What a build would write, found without writing anything: each slot's level with its
// format, lumps and bytes, the lumps after the levels, and the output's size. It reads
// the sources as the build does and fails as the build would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wad/level_lumps.h"
#include "wad/pwad_writer.h"

namespace cairnmill {

struct PreviewLevel {
  MapName target;
  LevelRequest request;
  LevelFormat format = LevelFormat::kDoom;
  bool glNodes = false;
  int copies = 1;         // how many the source holds; the last is taken
  int64_t lumpCount = 0;  // the lumps after the marker
  int64_t dataSize = 0;   // the bytes copied, the marker's own included
  // The map lumps written with new bytes (a renamed clash), which the build holds whole
  // in memory instead of copying them in blocks: their names, and their bytes in all.
  std::vector<std::string> rewritten{};
  int64_t rewrittenSize = 0;
};

struct PreviewLump {
  LumpName name{};
  int64_t size = 0;
};

struct BuildPreview {
  std::vector<PreviewLevel> levels;     // in the order they are written
  std::vector<PreviewLump> extraLumps;  // the plan's lumps after the levels
  int64_t entryCount = 0;               // the output's directory entries
  int64_t outputSize = 0;               // the bytes of the output file
};

// Fills `preview` from the plan, opening each distinct source once. Fails as WritePwad
// would for the same plan (a source that cannot be read, a level that is missing where
// the plan says so, a lump beyond its file, more than a WAD can address), naming the
// file; the output itself is not looked at.
std::optional<WadFailure> PreviewPwad(const BuildPlan& plan, ScanProgress& progress,
                                      BuildPreview& preview);

}  // namespace cairnmill

// The levels of one source WAD, found in one walk of its directory by the level rule.
// A build reads each source this way once and takes every slot's level from the result.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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

  // The level's lump of that name, as the engines compare names (in upper case); the
  // first, or nothing.
  const WadDirectoryEntry* Lump(std::string_view name) const;
};

// Told of each entry as the walk reads it; asked now and then whether to stop.
class ScanProgress {
 public:
  virtual ~ScanProgress() = default;
  virtual void EntryExamined(const LumpName& /*name*/) {}
  // Whether a walk through a directory tells EntryExamined of each of its entries: some
  // thousands a source, for an observer that may have no use for them.
  virtual bool WatchesEntries() const { return true; }
  // True stops the work as a failure (WadError kInterrupted), with nothing written.
  virtual bool StopRequested() { return false; }
};

// Puts levels together from directory entries given in order, by the level rule, and
// hands each to `found` when it ends (the last at Close).
class LevelAssembly {
 public:
  explicit LevelAssembly(const std::function<void(SourceLevel&&)>& found) : found_(found) {}
  // Whether the entry belongs to a level (its marker or one of its lumps). Most entries of
  // a directory lie outside the levels and start none: those are told inline.
  bool Add(const WadDirectoryEntry& entry) {
    if (!level_ && !MapName::MayBeMarker(entry.lumpName)) return false;
    return AddToLevels(entry);
  }
  void Close();

 private:
  bool AddToLevels(const WadDirectoryEntry& entry);

  const std::function<void(SourceLevel&&)>& found_;
  std::optional<SourceLevel> level_;
  std::optional<LevelLumpRule> rule_;
};

// Entries between two questions whether to stop: often enough to stop within a moment
// in a directory of millions of entries, rarely enough to cost nothing.
inline constexpr int64_t kEntriesPerStopCheck = 4096;

// Reads the rest of the directory of `source` once, in order, handing each entry to
// `examined(entry, inLevel)` and each level to `found` when it ends. Throws WadError
// (kDamaged, or kInterrupted when asked to stop). A template, so that the walk through
// millions of entries calls `examined` directly.
template <typename Examined>
void ScanLevelsWith(SourceWad& source, ScanProgress& progress,
                    const std::function<void(SourceLevel&&)>& found, Examined&& examined) {
  LevelAssembly assembly(found);
  const bool watched = progress.WatchesEntries();
  for (int64_t read = 1; !source.AtEnd(); ++read) {
    const WadDirectoryEntry entry = source.NextEntry();
    if (watched) progress.EntryExamined(entry.lumpName);
    if (read % kEntriesPerStopCheck == 0 && progress.StopRequested()) {
      throw WadError(WadErrorKind::kInterrupted, source.Path(), "interrupted");
    }
    examined(entry, assembly.Add(entry));
  }
  assembly.Close();
}

// ScanLevelsWith for a caller that has no use for the entries themselves, or passes them
// on as they come.
void ScanLevels(SourceWad& source, ScanProgress& progress,
                const std::function<void(SourceLevel&&)>& found,
                const std::function<void(const WadDirectoryEntry&, bool inLevel)>& examined = {});

// One source as a build reads it: opened once and its directory read once. Every level
// name with its last copy, the one the engines play, and the last of each lump outside
// the levels.
class SourceLevels {
 public:
  // The most entries a kept directory may have: the resource work holds some 70 bytes
  // for each, so this bounds it near 300 MB. The largest game data hold some 100,000.
  static constexpr int32_t kLargestKeptDirectory = int32_t{1} << 22;

  // keepDirectory: keep every entry as well, for work that looks lumps up anywhere
  // (refused, WadError kOutOfMemory, beyond kLargestKeptDirectory entries).
  // Throws WadError.
  // eachLevel: told of every level in directory order, each copy of a name included,
  // with the source it lies in.
  SourceLevels(const std::string& path, ScanProgress& progress, bool keepDirectory = false,
               const std::function<void(const SourceWad&, const SourceLevel&)>& eachLevel = {});
  // The same of a source opened already, its directory not yet read.
  SourceLevels(std::shared_ptr<SourceWad> opened, ScanProgress& progress,
               bool keepDirectory = false,
               const std::function<void(const SourceWad&, const SourceLevel&)>& eachLevel = {});

  const SourceWad& Source() const { return *source_; }
  const SourceLevel* Last(const MapName& map) const;
  int Copies(const MapName& map) const;
  // The last entry named `name` that belongs to no level, for the lumps of map
  // information only: UMAPINFO, ZMAPINFO, MAPINFO and DEHACKED, and the pictures of the
  // level names (WILVxy, CWILVnn); nothing for others.
  const WadDirectoryEntry* LastOutsideLevels(std::string_view name) const;
  // The bytes of the lump LastOutsideLevels gives or, where the whole directory is kept,
  // of the last of that name anywhere; nothing when there is none. Read whole by
  // SourceWad::ReadLump, and failing as it does.
  std::optional<std::vector<uint8_t>> ReadLastLump(std::string_view name) const;
  // Every entry in order; empty unless kept.
  const std::vector<WadDirectoryEntry>& Directory() const { return directory_; }

 private:
  // An entry outside the levels: kept if it is one of the lumps looked up by name.
  void NoteOutsideLevels(const WadDirectoryEntry& entry);

  struct LevelCopies {
    SourceLevel last;
    int count = 0;
  };

  std::shared_ptr<SourceWad> source_;
  std::map<MapName, LevelCopies> levels_;
  // The last of each lump of map information, in the order of kInformationLumps.
  std::array<std::optional<WadDirectoryEntry>, 4> information_;
  // The last of each name picture, WILV00 to WILV99, then CWILV00 to CWILV99.
  std::array<std::optional<WadDirectoryEntry>, 200> namePictures_;
  std::vector<WadDirectoryEntry> directory_;
};

// The sources of one build. Every slot that names a file, and every plan made before the
// writing (resources, UMAPINFO), reads the one SourceLevels of that file, so a source
// replaced during the build cannot put two versions of it into the pack.
class SourceTable {
 public:
  // keepDirectories: every source keeps its whole directory (the resource work).
  explicit SourceTable(bool keepDirectories = false) : keepDirectories_(keepDirectories) {}

  // The source at `path`, opened and read the first time it is asked for, telling
  // `progress`. Throws WadError.
  const SourceLevels& Open(const std::string& path, ScanProgress& progress);
  // The source at `path` opened and its header read, its directory left for Open, which
  // then reads this opening. Throws WadError.
  const SourceWad& OpenHeader(const std::string& path);

 private:
  bool keepDirectories_;
  std::map<std::string, std::unique_ptr<SourceLevels>> sources_;
  std::map<std::string, std::shared_ptr<SourceWad>> opened_;  // by OpenHeader, not yet read
};

}  // namespace cairnmill

// One source WAD as the builder reads it: opened for reading only, its header and the
// bounds of its directory checked up front, its directory entries read in order through
// a buffer (never the whole directory at once).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/wad_files.h"
#include "wad/wad_error.h"
#include "wad/wad_format.h"

namespace cairnmill {

class SourceWad {
 public:
  // Throws WadError naming `path`: kCantRead when the file cannot be opened or read,
  // kNotAWad when it does not start with "IWAD" or "PWAD", kDamaged when its header or
  // directory does not fit in the file.
  explicit SourceWad(const std::string& path);

  const std::string& Path() const { return path_; }
  const SourceFile& File() const { return file_; }
  const WadHeader& Header() const { return header_; }

  bool AtEnd() const { return nextIndex_ >= header_.lumpCount; }
  // The next directory entry. Throws WadError (kDamaged) when it cannot be read. Asked
  // for every entry of every source: inline but for the reads.
  WadDirectoryEntry NextEntry() {
    if (bufferPosition_ >= bufferSize_) Refill();
    const WadDirectoryEntry entry = DecodeEntry(
        std::span<const uint8_t, kWadEntrySize>(buffer_.get() + bufferPosition_, kWadEntrySize));
    bufferPosition_ += kWadEntrySize;
    // A build keeps its sources open to the end: the buffer goes once it has served.
    if (++nextIndex_ >= header_.lumpCount) ReleaseBuffer();
    return entry;
  }
  // Throws WadError (kDamaged) unless the lump's data lies within the file. A lump of
  // size 0 holds no data, so its offset is not looked at.
  void CheckLump(const WadDirectoryEntry& entry) const {
    // Asked of every lump a build copies, millions in a large pack: most are sound.
    const bool sound =
        entry.lumpSize == 0 || (entry.lumpSize > 0 && entry.lumpOffset >= 0 &&
                                int64_t{entry.lumpOffset} + entry.lumpSize <= file_.Size());
    if (!sound) FailLump(entry);
  }
  // The lump's bytes, whole: the one reader of a whole lump, for the lumps a build reads
  // rather than copies. Throws WadError (kDamaged) as CheckLump does, and when the file
  // cannot be read there or ends before the lump does (it was changed since it was opened).
  std::vector<uint8_t> ReadLump(const WadDirectoryEntry& entry) const;
  // Fills `into` with the lump's bytes from `offset` on, for a lump CheckLump found sound
  // and a part within it. Throws WadError (kDamaged) as ReadLump does.
  void ReadLumpPart(const WadDirectoryEntry& entry, int64_t offset, std::span<uint8_t> into) const;
  // The lump's bytes in order, a block at a time, each handed to `take` (never the whole
  // lump at once, whatever its size), until `take` returns false. Every block but the
  // last is a whole number of `record`-byte records. Throws as ReadLump does.
  void ReadLumpInBlocks(const WadDirectoryEntry& entry,
                        const std::function<bool(std::span<const uint8_t>)>& take,
                        size_t record = 1) const;

 private:
  SourceFile Open();
  void CheckHeader();
  void Refill();
  void ReleaseBuffer();
  // Says what is wrong with a lump CheckLump found unsound.
  [[noreturn]] void FailLump(const WadDirectoryEntry& entry) const;
  [[noreturn]] void FailEarlyEnd(const WadDirectoryEntry& entry) const;
  [[noreturn]] void Fail(WadErrorKind kind, const std::string& reason) const;

  std::string path_;
  SourceFile file_;
  WadHeader header_;
  int32_t nextIndex_ = 0;
  // Directory entries read ahead, not zeroed first (each is read before it is used).
  std::unique_ptr<uint8_t[]> buffer_;
  size_t bufferSize_ = 0;
  size_t bufferPosition_ = 0;
};

}  // namespace cairnmill

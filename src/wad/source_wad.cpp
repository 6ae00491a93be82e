#include "wad/source_wad.h"

#include <algorithm>

namespace cairnmill {

namespace {

// Entries read per system call while a directory is walked (64 KiB): every build walks
// a source's whole directory once; reads of this size measured fastest (bench/
// huge_source_bench.sh), larger ones no longer stay in the processor's cache.
constexpr size_t kEntriesPerRead = 4096;

}  // namespace

void SourceWad::Fail(WadErrorKind kind, const std::string& reason) const {
  throw WadError(kind, path_, reason);
}

SourceFile SourceWad::Open() {
  try {
    return SourceFile(path_);
  } catch (const ReadError& error) {
    // A file that could not be opened for want of descriptors is no proof it is no WAD:
    // the screens then say the damaged-file words, never "Not an iWad or pWad!".
    Fail(error.outOfResources ? WadErrorKind::kDamaged : WadErrorKind::kCantRead, error.what());
  }
}

SourceWad::SourceWad(const std::string& path) : path_(path), file_(Open()) {
  CheckHeader();
}

void SourceWad::CheckHeader() {
  // Bytes past the end of the file count as zeros, so a short file fails on its magic.
  WadHeaderBytes bytes{};
  size_t got = 0;
  try {
    got = file_.ReadAt(0, bytes);
  } catch (const ReadError& error) {
    Fail(WadErrorKind::kCantRead, error.what());
  }
  if (!WadKindOf(std::span(bytes).first<4>())) Fail(WadErrorKind::kNotAWad, "not an IWAD or PWAD");
  if (got < bytes.size()) Fail(WadErrorKind::kDamaged, "the header is cut short");
  header_ = DecodeHeader(bytes);
  if (header_.lumpCount < 0) Fail(WadErrorKind::kDamaged, "negative lump count");
  if (header_.directoryOffset < 0) Fail(WadErrorKind::kDamaged, "negative directory offset");
  // Checked against the file's size before any entry is read, so a huge count cannot
  // send the search through billions of entries that are not there.
  const int64_t end = int64_t{header_.directoryOffset} + int64_t{kWadEntrySize} * header_.lumpCount;
  if (header_.lumpCount > 0 && end > file_.Size()) {
    Fail(WadErrorKind::kDamaged, "the directory reaches past the end of the file");
  }
}

void SourceWad::Refill() {
  const auto remaining = static_cast<size_t>(header_.lumpCount - nextIndex_);
  if (!buffer_)
    buffer_ = std::make_unique_for_overwrite<uint8_t[]>(kEntriesPerRead * kWadEntrySize);
  bufferSize_ = std::min(remaining, kEntriesPerRead) * kWadEntrySize;
  const int64_t offset = int64_t{header_.directoryOffset} + int64_t{kWadEntrySize} * nextIndex_;
  try {
    if (file_.ReadAt(offset, std::span(buffer_.get(), bufferSize_)) != bufferSize_) {
      Fail(WadErrorKind::kDamaged, "the file ended early (was it changed during the build?)");
    }
  } catch (const ReadError& error) {
    Fail(WadErrorKind::kDamaged, error.what());
  }
  bufferPosition_ = 0;
}

void SourceWad::ReleaseBuffer() {
  buffer_.reset();
  bufferSize_ = 0;
}

void SourceWad::FailLump(const WadDirectoryEntry& entry) const {
  const char* what = entry.lumpSize < 0     ? " has a negative size"
                     : entry.lumpOffset < 0 ? " has a negative offset"
                                            : " reaches past the end of the file";
  Fail(WadErrorKind::kDamaged, "lump " + PrintableName(entry.lumpName) + what);
}

void SourceWad::FailEarlyEnd(const WadDirectoryEntry& entry) const {
  Fail(WadErrorKind::kDamaged,
       "lump " + CanonicalName(NameBytes(entry.lumpName)) + " ends early (was the file changed?)");
}

std::vector<uint8_t> SourceWad::ReadLump(const WadDirectoryEntry& entry) const {
  CheckLump(entry);
  std::vector<uint8_t> bytes(static_cast<size_t>(entry.lumpSize));
  if (!bytes.empty()) ReadLumpPart(entry, 0, bytes);
  return bytes;
}

void SourceWad::ReadLumpPart(const WadDirectoryEntry& entry, int64_t offset,
                             std::span<uint8_t> into) const {
  try {
    if (file_.ReadAt(entry.lumpOffset + offset, into) != into.size()) FailEarlyEnd(entry);
  } catch (const ReadError& error) {
    Fail(WadErrorKind::kDamaged, error.what());
  }
}

void SourceWad::ReadLumpInBlocks(const WadDirectoryEntry& entry,
                                 const std::function<bool(std::span<const uint8_t>)>& take,
                                 size_t record) const {
  CheckLump(entry);
  const auto block = static_cast<int64_t>((size_t{64} << 10) / record * record);
  const auto buffer = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(block));
  for (int64_t at = 0; at < entry.lumpSize;) {
    const auto wanted = static_cast<size_t>(std::min(block, entry.lumpSize - at));
    const std::span<uint8_t> bytes(buffer.get(), wanted);
    ReadLumpPart(entry, at, bytes);
    if (!take(bytes)) return;
    at += static_cast<int64_t>(wanted);
  }
}

}  // namespace cairnmill

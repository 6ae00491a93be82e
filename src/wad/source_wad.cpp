#include "wad/source_wad.h"

#include <algorithm>

namespace cairnmill {

namespace {

// Entries read per system call while a directory is walked: a search that ends early
// reads little more than it needs.
constexpr size_t kEntriesPerRead = 512;

[[noreturn]] void Damaged(std::string reason) {
  throw SourceFailure{SourceFailure::Kind::kDamaged, std::move(reason)};
}

}  // namespace

SourceFile SourceWad::Open(const std::string& path) {
  try {
    return SourceFile(path);
  } catch (const ReadError& error) {
    // A file that could not be opened for want of descriptors is no proof it is no WAD.
    const auto kind =
        error.outOfResources ? SourceFailure::Kind::kDamaged : SourceFailure::Kind::kNotAWad;
    throw SourceFailure{kind, error.what()};
  }
}

SourceWad::SourceWad(const std::string& path) : file_(Open(path)) {
  CheckHeader();
}

void SourceWad::CheckHeader() {
  // Bytes past the end of the file count as zeros, so a short file fails on its magic.
  WadHeaderBytes bytes{};
  size_t got = 0;
  try {
    got = file_.ReadAt(0, bytes);
  } catch (const ReadError& error) {
    throw SourceFailure{SourceFailure::Kind::kNotAWad, error.what()};
  }
  if (!IsWadMagic(std::span(bytes).first<4>())) {
    throw SourceFailure{SourceFailure::Kind::kNotAWad, "not an IWAD or PWAD"};
  }
  if (got < bytes.size()) Damaged("the header is cut short");
  header_ = DecodeHeader(bytes);
  if (header_.lumpCount < 0) Damaged("negative lump count");
  if (header_.directoryOffset < 0) Damaged("negative directory offset");
  // Checked against the file's size before any entry is read, so a huge count cannot
  // send the search through billions of entries that are not there.
  const int64_t end = int64_t{header_.directoryOffset} + int64_t{kWadEntrySize} * header_.lumpCount;
  if (header_.lumpCount > 0 && end > file_.Size()) {
    Damaged("the directory reaches past the end of the file");
  }
}

void SourceWad::Refill() {
  const auto remaining = static_cast<size_t>(header_.lumpCount - nextIndex_);
  buffer_.resize(std::min(remaining, kEntriesPerRead) * kWadEntrySize);
  const int64_t offset = int64_t{header_.directoryOffset} + int64_t{kWadEntrySize} * nextIndex_;
  try {
    if (file_.ReadAt(offset, buffer_) != buffer_.size()) {
      Damaged("the file ended early (was it changed during the build?)");
    }
  } catch (const ReadError& error) {
    Damaged(error.what());
  }
  bufferPosition_ = 0;
}

WadDirectoryEntry SourceWad::NextEntry() {
  if (bufferPosition_ >= buffer_.size()) Refill();
  const auto bytes = std::span(buffer_).subspan(bufferPosition_).first<kWadEntrySize>();
  bufferPosition_ += kWadEntrySize;
  ++nextIndex_;
  return DecodeEntry(bytes);
}

void SourceWad::CheckLump(const WadDirectoryEntry& entry) const {
  const std::string name = PrintableName(entry.lumpName);
  if (entry.lumpSize < 0) Damaged("lump " + name + " has a negative size");
  if (entry.lumpSize == 0) return;
  if (entry.lumpOffset < 0) Damaged("lump " + name + " has a negative offset");
  if (int64_t{entry.lumpOffset} + entry.lumpSize > file_.Size()) {
    Damaged("lump " + name + " reaches past the end of the file");
  }
}

}  // namespace cairnmill

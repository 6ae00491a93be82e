#include "wad/resources/wad_index.h"

#include <algorithm>
#include <stdexcept>

#include "platform/text.h"

namespace cairnmill::resources {

namespace {

// CanonicalName, spelled out in place: an IWAD's index names thousands of lumps.
IndexedLump Indexed(const WadDirectoryEntry& entry) {
  const LumpName& raw = entry.lumpName;
  const auto length = static_cast<size_t>(std::find(raw.begin(), raw.end(), '\0') - raw.begin());
  IndexedLump lump{std::string(raw.data(), length), entry.lumpOffset, entry.lumpSize, raw};
  for (char& c : lump.name) c = UpperCased(c);
  return lump;
}

SourceLevels WholeSource(const std::string& path) {
  ScanProgress quiet;
  return SourceLevels(path, quiet, true);
}

}  // namespace

WadIndex::WadIndex(const std::string& path) : WadIndex(WholeSource(path)) {}

WadIndex::WadIndex(const SourceLevels& source)
    : path_(source.Source().Path()), source_(source.SharedSource()) {
  iwad_ = source_->Header().IsIwad();
  if (source.Directory().size() != static_cast<size_t>(source_->Header().lumpCount)) {
    throw std::logic_error("the directory of " + path_ + " was not kept");
  }
  lumps_.reserve(source.Directory().size());
  for (const WadDirectoryEntry& entry : source.Directory()) lumps_.push_back(Indexed(entry));
}

Bytes WadIndex::Read(size_t index) const {
  const IndexedLump& lump = lumps_.at(index);
  return ReadEntry(WadDirectoryEntry{lump.offset, lump.size, lump.raw});
}

Bytes WadIndex::ReadEntry(const WadDirectoryEntry& entry) const {
  source_->CheckLump(entry);
  const IndexedLump lump = Indexed(entry);
  Bytes bytes(static_cast<size_t>(lump.size));
  if (lump.size == 0) return bytes;
  try {
    if (source_->File().ReadAt(lump.offset, bytes) != bytes.size()) {
      throw WadError(WadErrorKind::kDamaged, path_,
                     "lump " + lump.name + " ends early (was the file changed?)");
    }
  } catch (const ReadError& error) {
    throw WadError(WadErrorKind::kDamaged, path_, error.what());
  }
  return bytes;
}

std::optional<size_t> WadIndex::FindLast(std::string_view name) const {
  for (size_t i = lumps_.size(); i-- > 0;) {
    if (lumps_[i].name == name) return i;
  }
  return std::nullopt;
}

}  // namespace cairnmill::resources

#include "wad/resources/wad_index.h"

namespace cairnmill::resources {

WadIndex::WadIndex(const std::string& path)
    : path_(path), source_(std::make_unique<SourceWad>(path)) {
  iwad_ = source_->Header().magic[0] == 'I';
  lumps_.reserve(static_cast<size_t>(source_->Header().lumpCount));
  while (!source_->AtEnd()) {
    const WadDirectoryEntry entry = source_->NextEntry();
    lumps_.push_back(IndexedLump{CanonicalName(NameBytes(entry.lumpName)), entry.lumpOffset,
                                 entry.lumpSize, entry.lumpName});
  }
}

Bytes WadIndex::Read(size_t index) const {
  const IndexedLump& lump = lumps_.at(index);
  return ReadEntry(WadDirectoryEntry{lump.offset, lump.size, lump.raw});
}

Bytes WadIndex::ReadEntry(const WadDirectoryEntry& entry) const {
  source_->CheckLump(entry);
  const IndexedLump lump{CanonicalName(NameBytes(entry.lumpName)), entry.lumpOffset, entry.lumpSize,
                         entry.lumpName};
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

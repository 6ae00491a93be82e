/*
 * Looks up a WAD's lumps by position and by name, over a SourceLevels that the index owns, borrows
 * or opens late. Reads and lookups go through Source(), which opens a late source on first use and
 * has Take check it and keep its address. The spelled-out lumps and the lookup keys are separate
 * caches, each filled on first request.
 */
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

std::unique_ptr<const SourceLevels> WholeSource(const std::string& path) {
  ScanProgress quiet;
  return std::make_unique<const SourceLevels>(path, quiet, true);
}

}  // namespace

WadIndex::WadIndex(const std::string& path) : WadIndex(WholeSource(path)) {}

// The delegated constructor keeps the address of *owned before the pointer moves into owned_.
// Moving a unique_ptr leaves its object in place, so source_ stays valid.
WadIndex::WadIndex(std::unique_ptr<const SourceLevels> owned) : WadIndex(*owned) {
  owned_ = std::move(owned);
}

WadIndex::WadIndex(const SourceLevels& source)
    : path_(source.Source().Path()), iwad_(source.Source().Header().IsIwad()) {
  Take(source);
}

WadIndex::WadIndex(std::string path, bool iwad, std::function<const SourceLevels&()> open)
    : path_(std::move(path)), iwad_(iwad), open_(std::move(open)) {}

// source_ is set only once the entry count matches the header's, so a refused source is never
// kept.
void WadIndex::Take(const SourceLevels& source) const {
  if (source.Directory().size() != static_cast<size_t>(source.Source().Header().lumpCount)) {
    throw std::logic_error("the directory of " + path_ + " was not kept");
  }
  source_ = &source;
}

const SourceLevels& WadIndex::Source() const {
  if (source_ == nullptr) Take(open_());
  return *source_;
}

const std::vector<IndexedLump>& WadIndex::Lumps() const {
  if (!lumps_) {
    lumps_.emplace();
    lumps_->reserve(Directory().size());
    for (const WadDirectoryEntry& entry : Directory()) lumps_->push_back(Indexed(entry));
  }
  return *lumps_;
}

Bytes WadIndex::Read(size_t index) const {
  return ReadEntry(Directory().at(index));
}

Bytes WadIndex::ReadEntry(const WadDirectoryEntry& entry) const {
  return Source().Source().ReadLump(entry);
}

std::optional<size_t> WadIndex::FindLast(std::string_view name) const {
  // Only a canonical name is any lump's; the rest are compared as numbers.
  if (name.size() > sizeof(LumpName) || CanonicalName(name) != name) return std::nullopt;
  if (!keys_) {
    // Fetched before keys_ is set: if opening the source throws, no empty key list is left for the
    // next call.
    const std::vector<WadDirectoryEntry>& directory = Directory();
    keys_.emplace();
    keys_->reserve(directory.size());
    for (const WadDirectoryEntry& entry : directory) keys_->push_back(LookupKey(entry.lumpName));
  }
  const uint64_t key = LookupKey(MakeLumpName(name));
  const auto found = std::find(keys_->rbegin(), keys_->rend(), key);
  if (found == keys_->rend()) return std::nullopt;
  // Turns the reverse iterator into a directory position: with 5 lumps and the match at 3, rend()
  // - found is 4, less 1 gives 3.
  return static_cast<size_t>(keys_->rend() - found) - 1;
}

}  // namespace cairnmill::resources

/*
 * Reads the texture and patch name tables into definitions that hold patch names, and writes them
 * back. Reading needs ParsePnames first, since ParseTextureTable turns each placement's index into
 * a name through its result. Writing goes the other way: EncodeTextureTable asks the shared
 * PatchNames for each name's index, which may append names, so PatchNames::Encode has to come
 * after the last table is encoded. Counts and indexes are checked before they size or address
 * anything.
 */
#include "wad/texture_tables.h"

#include <limits>

namespace cairnmill {

namespace {

constexpr size_t kTextureHeader = 22;  // name, masked, width, height, columns, patch count
// Five 16-bit fields: the origin's x and y, the PNAMES index, stepDir and colormap.
constexpr size_t kPlacementSize = 10;

// `at` is the record's offset from the lump's start. Placements follow the header directly: for a
// record at 100, the one with i = 2 starts at 100 + 22 + 20 = 142.
TextureDefinition ParseTexture(const LumpReader& lump, size_t at,
                               const std::vector<std::string>& pnames) {
  TextureDefinition texture;
  texture.name = lump.NameAt(at);
  texture.masked = lump.Int32At(at + 8);
  texture.width = lump.Int16At(at + 12);
  texture.height = lump.Int16At(at + 14);
  texture.columnDirectory = lump.Int32At(at + 16);
  const int16_t count = lump.Int16At(at + 20);
  if (count < 0) lump.Fail("texture " + texture.name + " has a negative patch count");
  texture.patches.reserve(static_cast<size_t>(count));
  for (int16_t i = 0; i < count; ++i) {
    const size_t p = at + kTextureHeader + kPlacementSize * static_cast<size_t>(i);
    const int16_t index = lump.Int16At(p + 4);
    // The sign is tested first, as a negative index cast to size_t would become a huge number.
    if (index < 0 || static_cast<size_t>(index) >= pnames.size()) {
      lump.Fail("texture " + texture.name + " names patch " + std::to_string(index) +
                ", which PNAMES does not hold");
    }
    texture.patches.push_back(PatchPlacement{lump.Int16At(p), lump.Int16At(p + 2),
                                             pnames[static_cast<size_t>(index)],
                                             lump.Int16At(p + 6), lump.Int16At(p + 8)});
  }
  return texture;
}

}  // namespace

std::vector<std::string> ParsePnames(std::span<const uint8_t> bytes) {
  const LumpReader lump(bytes, "PNAMES");
  const int32_t count = lump.Int32At(0);
  // Bounds the count by the 8-byte names that fit after it, before reserve() uses it: a lump of 20
  // bytes holds at most (20 - 4) / 8 = 2.
  if (count < 0 || static_cast<size_t>(count) > (bytes.size() - 4) / 8) {
    lump.Fail("count " + std::to_string(count) + " does not fit the lump");
  }
  std::vector<std::string> names;
  names.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) names.push_back(lump.NameAt(4 + 8 * static_cast<size_t>(i)));
  return names;
}

std::vector<TextureDefinition> ParseTextureTable(std::span<const uint8_t> bytes,
                                                 const std::vector<std::string>& pnames,
                                                 const std::string& lumpName) {
  const LumpReader lump(bytes, lumpName);
  const int32_t count = lump.Int32At(0);
  // This covers only the 4-byte offsets; the records they point to are read through the lump
  // reader one by one.
  if (count < 0 || static_cast<size_t>(count) > (bytes.size() - 4) / 4) {
    lump.Fail("count " + std::to_string(count) + " does not fit the lump");
  }
  std::vector<TextureDefinition> textures;
  textures.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const int32_t offset = lump.Int32At(4 + 4 * static_cast<size_t>(i));
    if (offset < 0) lump.Fail("texture " + std::to_string(i) + " has a negative offset");
    // Offsets count from the start of the lump, not from the end of the directory, and need not be
    // in order.
    textures.push_back(ParseTexture(lump, static_cast<size_t>(offset), pnames));
  }
  return textures;
}

PatchNames::PatchNames(std::vector<std::string> initial) {
  for (std::string& name : initial) {
    // A name listed twice keeps its first index, which is the one new placements use.
    indexes_.emplace(name, static_cast<int16_t>(names_.size()));
    // Moved only after the map has copied it as a key. A repeated name still takes its place in
    // the list, so that later names keep their indexes.
    names_.push_back(std::move(name));
  }
}

int16_t PatchNames::IndexOf(const std::string& name) {
  if (const auto found = indexes_.find(name); found != indexes_.end()) return found->second;
  // Index 32767 is the last that fits: with 32767 names one more is taken, with 32768 it throws.
  // Names already listed are still found then.
  if (names_.size() > static_cast<size_t>(std::numeric_limits<int16_t>::max())) {
    throw ResourceFormatError("PNAMES: more patches than a texture can name");
  }
  const auto index = static_cast<int16_t>(names_.size());
  names_.push_back(name);
  indexes_.emplace(name, index);
  return index;
}

// Writes names_ rather than the map, so that order and repeats match the indexes handed out.
Bytes PatchNames::Encode() const {
  Bytes out;
  AppendInt32(out, static_cast<int32_t>(names_.size()));
  for (const std::string& name : names_) AppendName(out, name);
  return out;
}

Bytes EncodeTextureTable(const std::vector<TextureDefinition>& textures, PatchNames& pnames) {
  // The table's size is known up front: one allocation, rather than one per doubling.
  size_t size = 4 + 4 * textures.size();
  for (const TextureDefinition& texture : textures)
    size += kTextureHeader + kPlacementSize * texture.patches.size();
  Bytes out;
  out.reserve(size);
  AppendInt32(out, static_cast<int32_t>(textures.size()));
  // Leaves room for the offsets, each filled in below once its record's start is known. With two
  // textures the first record starts at 12; if it has one patch, it takes 32 bytes and the second
  // starts at 44.
  out.resize(4 + 4 * textures.size());
  for (size_t i = 0; i < textures.size(); ++i) {
    const TextureDefinition& texture = textures[i];
    PutInt32(out, 4 + 4 * i, static_cast<int32_t>(out.size()));
    AppendName(out, texture.name);
    AppendInt32(out, texture.masked);
    AppendInt16(out, texture.width);
    AppendInt16(out, texture.height);
    AppendInt32(out, texture.columnDirectory);
    AppendInt16(out, static_cast<int16_t>(texture.patches.size()));
    for (const PatchPlacement& placement : texture.patches) {
      AppendInt16(out, placement.originX);
      AppendInt16(out, placement.originY);
      // May append to `pnames`, so new names are numbered in the order the placements first use
      // them.
      AppendInt16(out, pnames.IndexOf(placement.patch));
      AppendInt16(out, placement.stepDir);
      AppendInt16(out, placement.colormap);
    }
  }
  return out;
}

}  // namespace cairnmill

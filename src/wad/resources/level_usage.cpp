#include "wad/resources/level_usage.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "wad/map_records.h"
#include "wad/resources/textmap.h"
#include "wad/wad_format.h"

namespace cairnmill::resources {

namespace {

std::string KeyName(uint64_t key) {
  std::string name;
  for (; key != 0; key >>= 8) name += static_cast<char>(key & 0xFF);
  return name;
}

void AddNames(const std::unordered_set<uint64_t>& keys, std::set<std::string>& names) {
  for (const uint64_t key : keys) {
    if (key != 0 && key != '-') names.insert(KeyName(key));
  }
}

// The things single player spawns at some skill: one with no skill bit is never spawned,
// and one for multiplayer only (Doom's bit 16; Hexen's without its single-player bit
// 256) is not spawned in single player.
bool SpawnedInSinglePlayer(int flags, LevelFormat format) {
  if ((flags & 7) == 0) return false;
  return format == LevelFormat::kHexen ? (flags & 0x100) != 0 : (flags & 0x10) == 0;
}

void NeedWholeRecords(std::span<const uint8_t> bytes, size_t record, const char* lump) {
  if (bytes.size() % record != 0) {
    throw ResourceFormatError(std::string(lump) + ": not a whole number of " +
                              std::to_string(record) + "-byte records");
  }
}

const char* UsageLumpName(UsageLump lump) {
  switch (lump) {
    case UsageLump::kSidedefs:
      return "SIDEDEFS";
    case UsageLump::kSectors:
      return "SECTORS";
    case UsageLump::kThings:
      return "THINGS";
    case UsageLump::kTextmap:
      break;
  }
  return "TEXTMAP";
}

template <size_t N>
Bytes RenameFields(std::span<const uint8_t> bytes, size_t record, const size_t (&fields)[N],
                   const char* lumpName, const Renames& renames) {
  NeedWholeRecords(bytes, record, lumpName);
  Bytes out(bytes.begin(), bytes.end());
  const LumpReader lump(bytes, lumpName);
  for (size_t at = 0; at < bytes.size(); at += record) {
    for (const size_t field : fields) {
      const auto found = renames.find(lump.NameAt(at + field));
      if (found != renames.end()) PutName(found->second, std::span(out).subspan(at + field, 8));
    }
  }
  return out;
}

}  // namespace

LevelUsageReader::LevelUsageReader(LevelFormat format) : format_(format) {
  if (format == LevelFormat::kUdmf) textmap_ = std::make_unique<TextmapUsageReader>();
}

LevelUsageReader::~LevelUsageReader() = default;

size_t LevelUsageReader::RecordSize(UsageLump lump) const {
  switch (lump) {
    case UsageLump::kSidedefs:
      return kSidedefSize;
    case UsageLump::kSectors:
      return kSectorSize;
    case UsageLump::kThings:
    case UsageLump::kTextmap:
      break;
  }
  return RecordsOf(format_).thingSize;
}

void LevelUsageReader::Read(UsageLump lump, std::span<const uint8_t> bytes) {
  if ((lump == UsageLump::kTextmap) != (format_ == LevelFormat::kUdmf)) return;
  if (lump == UsageLump::kTextmap) {
    textmap_->Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } else {
    ReadRecords(lump, bytes);
  }
}

void LevelUsageReader::ReadRecords(UsageLump lump, std::span<const uint8_t> bytes) {
  lumpSize_ += bytes.size();
  const size_t size = RecordSize(lump);
  if (partialSize_ > 0) {
    const size_t wanted = std::min(size - partialSize_, bytes.size());
    std::copy_n(bytes.data(), wanted, partial_.data() + partialSize_);
    partialSize_ += wanted;
    bytes = bytes.subspan(wanted);
    if (partialSize_ < size) return;
    Record(lump, partial_.data());
    partialSize_ = 0;
  }
  const size_t whole = bytes.size() / size * size;
  for (size_t at = 0; at < whole; at += size) Record(lump, bytes.data() + at);
  partialSize_ = bytes.size() - whole;
  std::copy_n(bytes.data() + whole, partialSize_, partial_.data());
}

void LevelUsageReader::Record(UsageLump lump, const uint8_t* record) {
  switch (lump) {
    case UsageLump::kSidedefs:
      for (const size_t field : kSidedefTextures) Name(textures_, record + field);
      return;
    case UsageLump::kSectors:
      for (const size_t field : kSectorFlats) Name(flats_, record + field);
      return;
    case UsageLump::kThings: {
      const std::span<const uint8_t> thing(record, RecordSize(lump));
      const size_t typeAt = RecordsOf(format_).thingType;
      if (SpawnedInSinglePlayer(static_cast<int16_t>(Little16(thing, typeAt + 2)), format_))
        usage_.thingTypes.insert(static_cast<int16_t>(Little16(thing, typeAt)));
      return;
    }
    case UsageLump::kTextmap:
      return;
  }
}

void LevelUsageReader::Name(std::unordered_set<uint64_t>& keys, const uint8_t* name) {
  const uint64_t key = LookupKey(std::span<const uint8_t, 8>(name, 8));
  uint64_t& seen = recent_[(key * 0x9E3779B97F4A7C15) >> 58];
  if (key != seen) keys.insert(key);
  seen = key;
}

void LevelUsageReader::End(UsageLump lump) {
  if ((lump == UsageLump::kTextmap) != (format_ == LevelFormat::kUdmf)) return;
  if (lump == UsageLump::kTextmap) return textmap_->End();
  const size_t size = RecordSize(lump);
  const uint64_t read = lumpSize_;
  lumpSize_ = 0;
  partialSize_ = 0;
  recent_.fill(0);  // a texture's name seen is no flat's
  if (read % size != 0) {
    throw ResourceFormatError(std::string(UsageLumpName(lump)) + ": not a whole number of " +
                              std::to_string(size) + "-byte records");
  }
}

LevelUsage LevelUsageReader::Take() {
  if (format_ == LevelFormat::kUdmf) {
    const TextmapUsage text = textmap_->Take();
    usage_.textures = text.textures;
    usage_.flats = text.flats;
    usage_.thingTypes = text.thingTypes;
    usage_.thingsChecked = text.doomNumbers;
    return std::move(usage_);
  }
  AddNames(textures_, usage_.textures);
  AddNames(flats_, usage_.flats);
  return std::move(usage_);
}

LevelUsage ReadUsage(const LevelLumps& level) {
  LevelUsageReader reader(level.format);
  const auto read = [&reader](UsageLump lump, const Bytes& bytes) {
    reader.Read(lump, bytes);
    reader.End(lump);
  };
  read(UsageLump::kSidedefs, level.sidedefs);
  read(UsageLump::kSectors, level.sectors);
  read(UsageLump::kThings, level.things);
  read(UsageLump::kTextmap, level.textmap);
  return reader.Take();
}

Bytes RenameInSidedefs(std::span<const uint8_t> sidedefs, const Renames& textures) {
  return RenameFields(sidedefs, kSidedefSize, kSidedefTextures, "SIDEDEFS", textures);
}

Bytes RenameInSectors(std::span<const uint8_t> sectors, const Renames& flats) {
  return RenameFields(sectors, kSectorSize, kSectorFlats, "SECTORS", flats);
}

Bytes RenameInTextmap(std::span<const uint8_t> textmap, const Renames& textures,
                      const Renames& flats) {
  return RewriteTextmapNames(textmap, textures, flats);
}

}  // namespace cairnmill::resources

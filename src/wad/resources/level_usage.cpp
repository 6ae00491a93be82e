#include "wad/resources/level_usage.h"

#include <array>
#include <unordered_set>

#include "wad/map_records.h"
#include "wad/resources/textmap.h"
#include "wad/wad_format.h"

namespace cairnmill::resources {

namespace {

void NeedWholeRecords(std::span<const uint8_t> bytes, size_t record, const char* lump) {
  if (bytes.size() % record != 0) {
    throw ResourceFormatError(std::string(lump) + ": not a whole number of " +
                              std::to_string(record) + "-byte records");
  }
}

std::string KeyName(uint64_t key) {
  std::string name;
  for (; key != 0; key >>= 8) name += static_cast<char>(key & 0xFF);
  return name;
}

template <size_t N>
void CollectNames(std::span<const uint8_t> bytes, size_t record, const size_t (&fields)[N],
                  const char* lumpName, std::set<std::string>& names) {
  NeedWholeRecords(bytes, record, lumpName);
  std::unordered_set<uint64_t> keys;
  // A level names a few dozen resources thousands of times: the set is asked only for a
  // name not among those seen lately (the empty name, 0, is never wanted).
  std::array<uint64_t, 64> recent{};
  for (size_t at = 0; at < bytes.size(); at += record) {
    for (const size_t field : fields) {
      const uint64_t key = LookupKey(bytes.subspan(at + field).first<8>());
      uint64_t& seen = recent[(key * 0x9E3779B97F4A7C15) >> 58];
      if (key != seen) keys.insert(key);
      seen = key;
    }
  }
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

void CollectThingTypes(std::span<const uint8_t> bytes, LevelFormat format, std::set<int>& types) {
  const size_t record = RecordsOf(format).thingSize;
  const size_t typeAt = RecordsOf(format).thingType;
  NeedWholeRecords(bytes, record, "THINGS");
  const LumpReader lump(bytes, "THINGS");
  for (size_t at = 0; at < bytes.size(); at += record) {
    if (SpawnedInSinglePlayer(lump.Int16At(at + typeAt + 2), format))
      types.insert(lump.Int16At(at + typeAt));
  }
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

LevelUsage ReadUsage(const LevelLumps& level) {
  LevelUsage usage;
  if (level.format == LevelFormat::kUdmf) {
    const TextmapUsage text = ReadTextmapUsage(level.textmap);
    usage.textures = text.textures;
    usage.flats = text.flats;
    usage.thingTypes = text.thingTypes;
    usage.thingsChecked = text.doomNumbers;
    return usage;
  }
  CollectNames(level.sidedefs, kSidedefSize, kSidedefTextures, "SIDEDEFS", usage.textures);
  CollectNames(level.sectors, kSectorSize, kSectorFlats, "SECTORS", usage.flats);
  CollectThingTypes(level.things, level.format, usage.thingTypes);
  return usage;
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

/*
 * Collects the texture, flat and thing-type names a level uses, and rewrites texture and flat
 * names in its lumps. Both jobs take a lump as pieces: RecordPieces reassembles the binary
 * records, while a text map goes to the reader or renamer of textmap.h. For binary lumps the
 * reader gathers names as 64-bit keys and turns them into strings only in Take, so a caller feeds
 * each lump with Read, closes it with End, and calls Take last. The renamer patches copies of the
 * records and hands them to a sink; the functions at the end wrap that for a lump already in
 * memory.
 */
#include "wad/resources/level_usage.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "wad/map_records.h"
#include "wad/resources/textmap.h"
#include "wad/wad_format.h"

namespace cairnmill::resources {

namespace {

// The first character sits in the lowest byte, so 0x4241 gives "AB". The loop stops once only zero
// bytes remain, which drops the padding of a short name.
std::string KeyName(uint64_t key) {
  std::string name;
  for (; key != 0; key >>= 8) name += static_cast<char>(key & 0xFF);
  return name;
}

void AddNames(const std::unordered_set<uint64_t>& keys, std::set<std::string>& names) {
  for (const uint64_t key : keys) {
    // A key equal to '-' is the one-character name "-", its other seven bytes being zero.
    if (key != 0 && key != '-') names.insert(KeyName(key));
  }
}

// The things single player spawns at some skill: one with no skill bit is never spawned,
// and one for multiplayer only (Doom's bit 16; Hexen's without its single-player bit
// 256) is not spawned in single player.
bool SpawnedInSinglePlayer(int flags, LevelFormat format) {
  // Only the three skill bits count here: Doom flags 0x07 pass, 0x17 fail on bit 16, and Hexen
  // flags 0x07 fail for want of 0x100.
  if ((flags & 7) == 0) return false;
  return format == LevelFormat::kHexen ? (flags & 0x100) != 0 : (flags & 0x10) == 0;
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

// An empty lump passes, since 0 is a multiple of any size; 61 bytes of 30-byte records leave 1
// over and throw.
void NeedWholeRecords(UsageLump lump, uint64_t read, size_t record) {
  if (read % record != 0) {
    throw ResourceFormatError(std::string(UsageLumpName(lump)) + ": not a whole number of " +
                              std::to_string(record) + "-byte records");
  }
}

// A lump's bytes, all of them, gathered from the pieces a renamer hands on.
template <typename Renamer, typename... Arguments>
Bytes RenamedWhole(std::span<const uint8_t> bytes, const Arguments&... arguments) {
  Bytes out;
  // The sink needs a name of its own: RecordRenamer keeps a reference to it, so it must live until
  // End has returned.
  const LumpSink sink = [&out](std::span<const uint8_t> piece) {
    out.insert(out.end(), piece.begin(), piece.end());
  };
  Renamer renamer(arguments..., sink);
  renamer.Read(bytes);
  renamer.End();
  return out;
}

}  // namespace

LevelUsageReader::LevelUsageReader(LevelFormat format) : format_(format) {
  if (format == LevelFormat::kUdmf) textmap_ = std::make_unique<TextmapUsageReader>();
}

// Defined here because the header only declares TextmapUsageReader, and the unique_ptr needs the
// full type to delete it.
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
  // A lump of the other kind is ignored, so textmap_ is touched only when the constructor made it,
  // and ReadUsage can pass all four lumps whatever the format.
  if ((lump == UsageLump::kTextmap) != (format_ == LevelFormat::kUdmf)) return;
  if (lump == UsageLump::kTextmap) {
    textmap_->Read(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } else {
    ReadRecords(lump, bytes);
  }
}

void LevelUsageReader::ReadRecords(UsageLump lump, std::span<const uint8_t> bytes) {
  const size_t size = RecordSize(lump);
  records_.Add(bytes, size, [&](std::span<const uint8_t> records) {
    for (size_t at = 0; at < records.size(); at += size) Record(lump, records.data() + at);
  });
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
      // The flags are the 16-bit field right after the type, in both binary formats.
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
  // The top six bits of the product pick one of the 64 slots. Two names sharing a slot merely
  // evict each other and cost another insert, which the set absorbs. Key 0 can still get into the
  // set once slot 0 has held another name; AddNames drops it.
  uint64_t& seen = recent_[(key * 0x9E3779B97F4A7C15) >> 58];
  if (key != seen) keys.insert(key);
  seen = key;
}

void LevelUsageReader::End(UsageLump lump) {
  if ((lump == UsageLump::kTextmap) != (format_ == LevelFormat::kUdmf)) return;
  if (lump == UsageLump::kTextmap) return textmap_->End();
  const size_t size = RecordSize(lump);
  // Ending the records and clearing the recent names come before the check, so a throw leaves
  // neither behind for the next lump.
  const uint64_t read = records_.End();
  recent_.fill(0);  // a texture's name seen is no flat's
  NeedWholeRecords(lump, read, size);
}

// Moves the result out, so it is good for one call, after the last End.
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

RenameKeys::RenameKeys(const Renames& renames) {
  for (const auto& [from, to] : renames) {
    // A longer name would overrun the eight-byte array below.
    if (from.empty() || from.size() > 8) continue;
    std::array<uint8_t, 8> name{};
    std::copy(from.begin(), from.end(), name.begin());
    renames_.emplace_back(LookupKey(name), to);
  }
  // Find's binary search relies on this order.
  std::sort(renames_.begin(), renames_.end());
}

const std::string* RenameKeys::Find(uint64_t key) const {
  const auto found =
      std::lower_bound(renames_.begin(), renames_.end(), key,
                       [](const auto& rename, uint64_t k) { return rename.first < k; });
  return found != renames_.end() && found->first == key ? &found->second : nullptr;
}

RecordRenamer::RecordRenamer(UsageLump lump, const Renames& renames, const LumpSink& sink)
    : lump_(lump),
      size_(lump == UsageLump::kSidedefs ? kSidedefSize : kSectorSize),
      fields_(lump == UsageLump::kSidedefs ? std::span<const size_t>(kSidedefTextures)
                                           : std::span<const size_t>(kSectorFlats)),
      renames_(renames),
      sink_(sink) {}

void RecordRenamer::Read(std::span<const uint8_t> bytes) {
  constexpr size_t kBlockSize = size_t{64} << 10;
  // Rounded down to whole records so that no name straddles two blocks: 30-byte records give 2184
  // * 30 = 65520 bytes.
  const size_t perBlock = kBlockSize / size_ * size_;
  records_.Add(bytes, size_, [&](std::span<const uint8_t> records) {
    for (size_t at = 0; at < records.size(); at += perBlock) {
      const std::span<const uint8_t> taken =
          records.subspan(at, std::min(perBlock, records.size() - at));
      // The input is read-only, so names are changed in a copy. The next block overwrites it, so
      // the sink must be done with the bytes when it returns.
      block_.assign(taken.begin(), taken.end());
      RenameRecords(block_);
      sink_(block_);
    }
  });
}

void RecordRenamer::RenameRecords(std::span<uint8_t> records) const {
  for (size_t at = 0; at < records.size(); at += size_) {
    for (const size_t field : fields_) {
      const std::span<uint8_t, 8> name = records.subspan(at + field).first<8>();
      if (const std::string* to = renames_.Find(LookupKey(name))) PutName(*to, name);
    }
  }
}

// By the time this throws, the whole records have already gone to the sink; only the incomplete
// last one is held back.
void RecordRenamer::End() {
  NeedWholeRecords(lump_, records_.End(), size_);
}

Bytes RenameInSidedefs(std::span<const uint8_t> sidedefs, const Renames& textures) {
  return RenamedWhole<RecordRenamer>(sidedefs, UsageLump::kSidedefs, textures);
}

Bytes RenameInSectors(std::span<const uint8_t> sectors, const Renames& flats) {
  return RenamedWhole<RecordRenamer>(sectors, UsageLump::kSectors, flats);
}

Bytes RenameInTextmap(std::span<const uint8_t> textmap, const Renames& textures,
                      const Renames& flats) {
  return RenamedWhole<TextmapRenamer>(textmap, textures, flats);
}

}  // namespace cairnmill::resources

#include "wad/resources/wad_levels.h"

#include <array>
#include <span>
#include <utility>

#include "wad/map_records.h"
#include "wad/resources/textmap.h"

namespace cairnmill::resources {

namespace {

template <typename Item>
std::string Listed(const char* what, const std::vector<Item>& items) {
  // An empty list gives no text at all, which DescribeMissing uses to leave the kind out.
  if (items.empty()) return "";
  std::string text = what;
  for (size_t i = 0; i < items.size(); ++i) {
    // Chosen at compile time, since std::to_string does not accept a string.
    if constexpr (std::is_same_v<Item, int>) {
      text += (i == 0 ? " " : ", ") + std::to_string(items[i]);
    } else {
      text += (i == 0 ? " " : ", ") + items[i];
    }
  }
  return text;
}

// The last lump of each name a level's resources are read from, by UsageLump, in the
// order ReadUsage reads them, so that the same damage is named first.
std::array<const WadDirectoryEntry*, 4> UsageLumpsOf(const SourceLevel& level) {
  std::array<const WadDirectoryEntry*, 4> lumps{};
  for (const LevelLump& levelLump : level.lumps) {
    const WadDirectoryEntry& entry = levelLump.entry;
    const uint64_t key = LookupKey(entry.lumpName);
    const UsageLump lump = key == ExactKey("SIDEDEFS")  ? UsageLump::kSidedefs
                           : key == ExactKey("SECTORS") ? UsageLump::kSectors
                           : key == ExactKey("THINGS")  ? UsageLump::kThings
                                                        : UsageLump::kTextmap;
    if (lump != UsageLump::kTextmap || key == ExactKey("TEXTMAP"))
      lumps[static_cast<size_t>(lump)] = &entry;
  }
  return lumps;
}

// Whether a level of `format` is read for what `lump` names: a text map for a UDMF level
// alone, the binary lumps for the others.
bool ReadFor(LevelFormat format, UsageLump lump) {
  return (lump == UsageLump::kTextmap) == (format == LevelFormat::kUdmf);
}

// Hands `entry` on with the renames made, read from `source` a block at a time.
void WriteRenamed(const SourceWad& source, const WadDirectoryEntry& entry, UsageLump lump,
                  const LevelRewrite& rewrite, const LumpSink& sink) {
  if (lump == UsageLump::kTextmap) {
    TextmapRenamer renamer(rewrite.textures, rewrite.flats, sink);
    source.ReadLumpInBlocks(entry, [&](std::span<const uint8_t> block) {
      renamer.Read(block);
      return true;
    });
    return renamer.End();
  }
  const bool sides = lump == UsageLump::kSidedefs;
  RecordRenamer renamer(lump, sides ? rewrite.textures : rewrite.flats, sink);
  source.ReadLumpInBlocks(
      entry,
      [&](std::span<const uint8_t> block) {
        renamer.Read(block);
        return true;
      },
      sides ? kSidedefSize : kSectorSize);
  renamer.End();
}

// A map lump written with a level's renames made.
class RenamedLump : public LumpProducer {
 public:
  RenamedLump(const SourceWad& source, const WadDirectoryEntry& entry, UsageLump lump,
              std::shared_ptr<const LevelRewrite> rewrite, std::string where)
      : source_(source),
        entry_(entry),
        lump_(lump),
        rewrite_(std::move(rewrite)),
        where_(std::move(where)) {}

  void Produce(const LumpSink& sink) const override {
    try {
      WriteRenamed(source_, entry_, lump_, *rewrite_, sink);
    } catch (const ResourceFormatError& error) {
      throw ResourceFormatError(where_ + error.what());
    }
  }

  // Records keep their size; a text map's names may not.
  int64_t Size() const override {
    if (lump_ != UsageLump::kTextmap) return entry_.lumpSize;
    int64_t size = 0;
    Produce(
        [&size](std::span<const uint8_t> bytes) { size += static_cast<int64_t>(bytes.size()); });
    return size;
  }

 private:
  const SourceWad& source_;
  WadDirectoryEntry entry_;
  UsageLump lump_;
  std::shared_ptr<const LevelRewrite> rewrite_;
  std::string where_;
};

}  // namespace

// The index holds the whole directory already: the levels come from it, not from a
// second opening and reading of the file.
std::vector<SourceLevel> LevelsOf(const WadIndex& wad) {
  std::vector<SourceLevel> levels;
  const std::function<void(SourceLevel &&)> found = [&](SourceLevel&& level) {
    levels.push_back(std::move(level));
  };
  LevelAssembly assembly(found);
  for (const IndexedLump& lump : wad.Lumps()) {
    assembly.Add(WadDirectoryEntry{lump.offset, lump.size, lump.raw});
  }
  assembly.Close();
  return levels;
}

LevelUsage ReadLevelUsage(const WadIndex& wad, const SourceLevel& level,
                          const LevelRewrite* rewrite) {
  const std::array<const WadDirectoryEntry*, 4> lumps = UsageLumpsOf(level);
  LevelUsageReader reader(level.format);
  const SourceWad& source = wad.Source().Source();
  for (size_t i = 0; i < lumps.size(); ++i) {
    const auto lump = static_cast<UsageLump>(i);
    // The lumps of the other kind of level are not read for what it names; a damaged one
    // is damage all the same.
    if (lumps[i] != nullptr && !ReadFor(level.format, lump)) {
      source.CheckLump(*lumps[i]);
    } else if (lumps[i] != nullptr && rewrite != nullptr && lump != UsageLump::kThings) {
      WriteRenamed(source, *lumps[i], lump, *rewrite,
                   [&](std::span<const uint8_t> bytes) { reader.Read(lump, bytes); });
    } else if (lumps[i] != nullptr) {
      source.ReadLumpInBlocks(*lumps[i], [&](std::span<const uint8_t> block) {
        reader.Read(lump, block);
        return true;
      });
    }
    reader.End(lump);
  }
  return reader.Take();
}

std::map<std::string, std::shared_ptr<const LumpProducer>> RenamedLumps(
    const SourceWad& source, const SourceLevel& level, std::shared_ptr<const LevelRewrite> rewrite,
    std::string where) {
  std::map<std::string, std::shared_ptr<const LumpProducer>> renamed;
  const std::array<const WadDirectoryEntry*, 4> lumps = UsageLumpsOf(level);
  for (size_t i = 0; i < lumps.size(); ++i) {
    const auto lump = static_cast<UsageLump>(i);
    if (lumps[i] == nullptr || lump == UsageLump::kThings || !ReadFor(level.format, lump)) continue;
    renamed[PrintableName(lumps[i]->lumpName)] =
        std::make_shared<RenamedLump>(source, *lumps[i], lump, rewrite, where);
  }
  return renamed;
}

// Textures A and B with thing type 70 missing give "textures A, B; thing types 70"; nothing
// missing gives an empty string.
std::string DescribeMissing(const MissingResources& missing) {
  std::string text;
  for (const std::string& part :
       {Listed("textures", missing.textures), Listed("flats", missing.flats),
        Listed("thing types", missing.thingTypes)}) {
    if (!part.empty()) text += (text.empty() ? "" : "; ") + part;
  }
  return text;
}

}  // namespace cairnmill::resources

#include "wad/resources/wad_levels.h"

#include <array>
#include <span>

namespace cairnmill::resources {

namespace {

template <typename Item>
std::string Listed(const char* what, const std::vector<Item>& items) {
  if (items.empty()) return "";
  std::string text = what;
  for (size_t i = 0; i < items.size(); ++i) {
    if constexpr (std::is_same_v<Item, int>) {
      text += (i == 0 ? " " : ", ") + std::to_string(items[i]);
    } else {
      text += (i == 0 ? " " : ", ") + items[i];
    }
  }
  return text;
}

}  // namespace

// The index holds the whole directory already: the levels come from it, not from a
// second opening and reading of the file.
std::vector<WadLevel> LevelsOf(const WadIndex& wad) {
  std::vector<WadLevel> levels;
  const std::function<void(SourceLevel &&)> found = [&](SourceLevel&& level) {
    WadLevel taken{level.map, level.format, {}};
    for (const LevelLump& lump : level.lumps) taken.lumps.push_back(lump.entry);
    levels.push_back(std::move(taken));
  };
  LevelAssembly assembly(found);
  for (const IndexedLump& lump : wad.Lumps()) {
    assembly.Add(WadDirectoryEntry{lump.offset, lump.size, lump.raw});
  }
  assembly.Close();
  return levels;
}

const WadLevel* LastLevel(const std::vector<WadLevel>& levels, const MapName& map) {
  for (size_t i = levels.size(); i-- > 0;) {
    if (levels[i].map == map) return &levels[i];
  }
  return nullptr;
}

LevelLumps ReadLevelLumps(const WadIndex& wad, const WadLevel& level, bool withLinedefs) {
  LevelLumps lumps;
  lumps.format = level.format;
  for (const WadDirectoryEntry& entry : level.lumps) {
    const std::string name = CanonicalName(NameBytes(entry.lumpName));
    Bytes* target = name == "THINGS"                     ? &lumps.things
                    : name == "SIDEDEFS"                 ? &lumps.sidedefs
                    : name == "SECTORS"                  ? &lumps.sectors
                    : name == "TEXTMAP"                  ? &lumps.textmap
                    : name == "LINEDEFS" && withLinedefs ? &lumps.linedefs
                                                         : nullptr;
    if (target != nullptr) *target = wad.ReadEntry(entry);
  }
  return lumps;
}

LevelUsage ReadLevelUsage(const WadIndex& wad, const WadLevel& level) {
  // The last lump of each name, read in the order ReadUsage reads them, so that the
  // same damage is named first.
  std::array<const WadDirectoryEntry*, 4> lumps{};  // by UsageLump
  for (const WadDirectoryEntry& entry : level.lumps) {
    const uint64_t key = LookupKey(entry.lumpName);
    const UsageLump lump = key == ExactKey("SIDEDEFS")  ? UsageLump::kSidedefs
                           : key == ExactKey("SECTORS") ? UsageLump::kSectors
                           : key == ExactKey("THINGS")  ? UsageLump::kThings
                                                        : UsageLump::kTextmap;
    if (lump != UsageLump::kTextmap || key == ExactKey("TEXTMAP"))
      lumps[static_cast<size_t>(lump)] = &entry;
  }
  LevelUsageReader reader(level.format);
  const SourceWad& source = wad.Source().Source();
  for (size_t i = 0; i < lumps.size(); ++i) {
    const auto lump = static_cast<UsageLump>(i);
    // The lumps of the other kind of level are not read for what it names; a damaged one
    // is damage all the same.
    if (lumps[i] != nullptr &&
        (lump == UsageLump::kTextmap) != (level.format == LevelFormat::kUdmf)) {
      source.CheckLump(*lumps[i]);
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

LevelLumps Renamed(const LevelLumps& lumps, const Renames& textures, const Renames& flats) {
  LevelLumps renamed = lumps;
  if (lumps.format == LevelFormat::kUdmf) {
    renamed.textmap = RenameInTextmap(lumps.textmap, textures, flats);
  } else {
    renamed.sidedefs = RenameInSidedefs(lumps.sidedefs, textures);
    renamed.sectors = RenameInSectors(lumps.sectors, flats);
  }
  return renamed;
}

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

#include "wad/media/wad_extract.h"

#include <array>
#include <map>
#include <optional>
#include <set>

#include "platform/folder_writer.h"
#include "platform/safe_text.h"
#include "platform/text.h"
#include "platform/wad_files.h"
#include "wad/import_lines.h"
#include "wad/media/dmx_sound.h"
#include "wad/media/picture_import.h"
#include "wad/media/png_writer.h"
#include "wad/media/sound_import.h"
#include "wad/media/wad_lumps.h"
#include "wad/texture_tables.h"

namespace cairnmill::media {

namespace {

constexpr const char* kSlotFile = "pack.txt";

// Lumps of the games that hold data, never pictures, whatever their bytes look like.
const std::set<std::string> kDataLumps = {
    "PLAYPAL", "COLORMAP", "ENDOOM",   "GENMIDI", "DMXGUS",   "DMXGUSC",  "TEXTURE1", "TEXTURE2",
    "PNAMES",  "DEHACKED", "UMAPINFO", "MAPINFO", "ANIMATED", "SWITCHES", "SNDINFO",  "DECORATE"};

bool IsDemo(const std::string& name) {
  return name.starts_with("DEMO");
}

bool Plain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= 'a' && byte <= 'z') || c == '_' || c == '-';
}

// A lump name as a file name: letters, digits, '_' and '-' as they are, any other byte
// as %XX, so no name can leave its folder or hide itself.
std::string FileNameOf(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (Plain(c)) {
      file += c;
    } else {
      file += '%';
      file += kHex[byte >> 4];
      file += kHex[byte & 15];
    }
  }
  return file;
}

// The WAD's file name as the slot file's output line can hold it: a byte that would end
// or bend the line (a line break, a control byte, a blank at either end) becomes '_'.
std::string OutputNameOf(const std::string& wadPath) {
  std::string name = wadPath.substr(wadPath.find_last_of('/') + 1);
  if (name.empty()) return "pack.wad";
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const bool blankAtEnd = (byte == ' ' || byte == '\t') && (i == 0 || i + 1 == name.size());
    if (byte < ' ' || byte == 0x7F || blankAtEnd) name[i] = '_';
  }
  return name;
}

// A lump's name as the engines read it: its bytes up to the first zero byte.
std::string NameOf(const WadDirectoryEntry& entry) {
  const std::string_view bytes = NameBytes(entry.lumpName);
  return std::string(bytes.substr(0, bytes.find('\0')));
}

// Where a lump lies between markers; this decides its folder, its word in the recipe and which
// conversions are tried. kLoose covers lumps outside markers and those under markers not listed in
// SpaceOfStart.
enum class Space { kLoose, kFlats, kPatches, kSprites };

Space SpaceOfStart(const std::string& name) {
  // The caller has checked that the name ends in _START, which is 6 letters; a shorter name would
  // make the subtraction wrap.
  const std::string prefix = name.substr(0, name.size() - 6);
  if (prefix == "F" || prefix == "FF" || prefix == "F1" || prefix == "F2" || prefix == "F3")
    return Space::kFlats;
  if (prefix == "P" || prefix == "PP" || prefix == "P1" || prefix == "P2" || prefix == "P3")
    return Space::kPatches;
  if (prefix == "S" || prefix == "SS") return Space::kSprites;
  return Space::kLoose;
}

bool IsMarker(const std::string& name, const WadDirectoryEntry& entry) {
  return entry.lumpSize == 0 && (name.ends_with("_START") || name.ends_with("_END"));
}

// The word a lump's line takes in its space: two lumps of one name and word are one line
// too many for a slot file, and the engines read the last.
const char* WordIn(Space space, const std::string& name, const WadDirectoryEntry& entry) {
  if (IsMarker(name, entry)) return "lump";
  switch (space) {
    case Space::kFlats:
      return "flat";
    case Space::kPatches:
      return "patch";
    case Space::kSprites:
      return "sprite";
    case Space::kLoose:
      break;
  }
  return "lump";
}

class Extraction {
 public:
  Extraction(FolderWriter& out, const Palette& shown, const Palette& rebuilt,
             WorkProgress& progress, ExtractWatcher& watcher)
      : out_(out), palette_(shown), matcher_(rebuilt), progress_(progress), watcher_(watcher) {
    // A pixel's PNG colour gives its index back when the rebuild's nearest entry to it
    // is that index; a picture whose every index does is a PNG without a trial import.
    for (int index = 0; index < 256; ++index) {
      const auto entry = static_cast<uint8_t>(index);
      returns_[size_t(index)] = matcher_.Nearest(palette_.Colour(entry)) == entry;
    }
  }

  ExtractCounts Run(const SourceWad& wad, const std::string& wadPath,
                    const std::vector<SourceLevel>& levels,
                    const std::vector<WadDirectoryEntry>& outside) {
    count_ = levels.size() + outside.size();
    std::string recipe = "# The lumps of " + SafeText(wadPath) +
                         ", built again by cairnmill-build --slots " + kSlotFile +
                         "\n# (pictures in the palette they were taken out in)\n";
    const std::string output = OutputNameOf(wadPath);
    if (output != wadPath.substr(wadPath.find_last_of('/') + 1))
      counts_.notes.push_back("the WAD's name cannot stand in a slot file: its output is " +
                              QuotedName(output));
    recipe += "output = " + output + "\n";
    WriteLevels(wad, levels, recipe);
    WriteOutside(wad, outside, recipe);
    out_.Write(kSlotFile,
               std::span(reinterpret_cast<const uint8_t*>(recipe.data()), recipe.size()));
    return counts_;
  }

 private:
  void Next(const SourceWad& wad, std::string_view name) {
    if (watcher_.StopWanted())
      throw WadError(WadErrorKind::kInterrupted, wad.Path(), "interrupted");
    progress_.Reached(done_++, count_, name);
  }

  void WriteLevels(const SourceWad& wad, const std::vector<SourceLevel>& levels,
                   std::string& recipe) {
    std::map<MapName, size_t> last;
    for (size_t i = 0; i < levels.size(); ++i) last[levels[i].map] = i;
    MapName previous = MapName::NoLevel();
    for (size_t i = 0; i < levels.size(); ++i) {
      const SourceLevel& level = levels[i];
      Next(wad, level.map.Text());
      if (last[level.map] != i) {
        counts_.notes.push_back("level " + level.map.Text() +
                                " is held more than once: only the last is built again");
        continue;
      }
      if (level.map < previous) {
        counts_.notes.push_back("level " + level.map.Text() + " comes after " + previous.Text() +
                                ": the pack is built again in slot order");
      }
      previous = level.map;
      std::vector<Bytes> data;
      std::vector<MemoryLump> lumps;
      for (const LevelLump& lump : level.lumps) data.push_back(wad.ReadLump(lump.entry));
      for (size_t i = 0; i < data.size(); ++i)
        lumps.push_back(MemoryLump{MakeLumpName(NameOf(level.lumps[i].entry)), data[i]});
      const std::optional<Bytes> levelWad = EncodePwad(lumps);
      if (!levelWad) {
        throw WadError(WadErrorKind::kCantWrite, wad.Path(),
                       "level " + level.map.Text() + " is too large for a WAD of its own");
      }
      out_.Write("maps/" + level.map.Text() + ".wad", *levelWad);
      ++counts_.levels;
    }
    for (const auto& [map, index] : last) recipe += map.Text() + "=maps/" + map.Text() + ".wad\n";
  }

  void WriteOutside(const SourceWad& wad, const std::vector<WadDirectoryEntry>& outside,
                    std::string& recipe) {
    // Each lump's space, and of two lumps of one name and word the last, the one the
    // engines read.
    std::vector<Space> open;
    std::vector<Space> spaceOf;
    std::vector<std::string> keys;
    std::map<std::string, size_t> last;
    for (size_t i = 0; i < outside.size(); ++i) {
      const std::string name = NameOf(outside[i]);
      spaceOf.push_back(open.empty() ? Space::kLoose : open.back());
      NoteForTextures(wad, outside[i], name, spaceOf.back());
      keys.push_back(std::string(WordIn(spaceOf.back(), name, outside[i])) + " " + name);
      last[keys.back()] = i;
      if (IsMarker(name, outside[i])) {
        if (name.ends_with("_START")) open.push_back(SpaceOfStart(name));
        if (name.ends_with("_END") && !open.empty()) open.pop_back();
      }
    }
    for (size_t i = 0; i < outside.size(); ++i) {
      const std::string name = NameOf(outside[i]);
      Next(wad, QuotedName(name));
      if (name.empty()) {
        counts_.notes.push_back("lump " + std::to_string(i + 1) +
                                " outside the levels has no name: left out");
        recipe += "# a lump without a name: left out\n";
        continue;
      }
      if (last[keys[i]] != i) {
        counts_.notes.push_back("lump " + QuotedName(name) +
                                " is held more than once: only the last is built again");
        continue;
      }
      recipe += LineFor(outside[i], name, wad.ReadLump(outside[i]), spaceOf[i]) + "\n";
    }
  }

  // What the texture lines need to know before TEXTURE1 is met: the PNAMES the slot file
  // carries, whether a TEXTURE2 is there, and which patches the import reads as pictures.
  void NoteForTextures(const SourceWad& wad, const WadDirectoryEntry& entry,
                       const std::string& name, Space space) {
    if (space == Space::kLoose && name == "PNAMES") pnames_ = wad.ReadLump(entry);
    if (space == Space::kLoose && name == "TEXTURE2") hasTexture2_ = true;
    if (space == Space::kPatches && !IsMarker(name, entry) &&
        DecodeDoomPicture(wad.ReadLump(entry)))
      patchPictures_.insert(name);
  }

  // The recipe's line for one lump outside the levels, its file written.
  std::string LineFor(const WadDirectoryEntry& entry, const std::string& name, const Bytes& bytes,
                      Space space) {
    if (IsMarker(name, entry)) return Raw("markers", name, bytes);
    if (space == Space::kFlats) return FlatLine(name, bytes);
    if (auto line = MusicLine(name, bytes)) return *line;
    if (auto line = SoundLine(name, bytes)) return *line;
    if (space != Space::kLoose || LooksLikePicture(name)) {
      if (auto line = PictureLine(name, bytes, space)) return *line;
    }
    if (space == Space::kPatches || space == Space::kSprites) {
      ++counts_.raw;
      return Line(space == Space::kPatches ? "patch" : "sprite", name,
                  Write("lumps/", name, ".lmp", bytes));
    }
    if (space == Space::kLoose && name == "TEXTURE1") {
      if (auto lines = TextureLines(bytes)) return *lines;
    }
    return Raw("lumps", name, bytes);
  }

  // TEXTURE1 as the texture lines that build it again, when they do: a table whose only
  // companions are PNAMES (no TEXTURE2, which the lines cannot say) and whose every
  // texture is of the plain kind the lines make, of patches the slot file brings in.
  std::optional<std::string> TextureLines(const Bytes& bytes) {
    if (!pnames_ || hasTexture2_) return std::nullopt;
    try {
      const std::vector<std::string> pnames = ParsePnames(*pnames_);
      const std::vector<TextureDefinition> textures = ParseTextureTable(bytes, pnames, "TEXTURE1");
      std::set<std::string> names;
      std::string lines;
      for (const TextureDefinition& texture : textures) {
        if (texture.masked != 0 || texture.columnDirectory != 0 || texture.width < 1 ||
            texture.height < 1 || texture.patches.empty() || !names.insert(texture.name).second)
          return std::nullopt;
        ImportLine line{ImportKind::kTexture, texture.name,   "", "",
                        texture.width,        texture.height, {}};
        for (const PatchPlacement& placement : texture.patches) {
          if (placement.stepDir != 1 || placement.colormap != 0 ||
              !patchPictures_.contains(placement.patch) ||
              UpperCased(placement.patch) != placement.patch)
            return std::nullopt;
          line.patches.push_back(
              TexturePatch{placement.patch, placement.originX, placement.originY});
        }
        lines += ImportText(line) + "\n";
      }
      // The import encodes the table again from the lines: only what comes back stays so.
      PatchNames again(pnames);
      if (EncodeTextureTable(textures, again) != bytes || again.Encode() != *pnames_)
        return std::nullopt;
      counts_.textures = static_cast<int>(textures.size());
      lines.pop_back();
      return lines;
    } catch (const WadError&) {
      return std::nullopt;
    }
  }

  // Whether importing the picture's PNG (written in palette_) gives `bytes` back.
  bool ComesBack(const IndexedPicture& picture) const {
    for (size_t pixel = 0; pixel < picture.indexes.size(); ++pixel) {
      if (picture.opaque[pixel] && !returns_[picture.indexes[pixel]]) return false;
    }
    return true;
  }

  std::string FlatLine(const std::string& name, const Bytes& bytes) {
    if (bytes.size() == kFlatBytes) {
      const IndexedPicture flat = FlatPicture(bytes);
      if (ComesBack(flat)) {
        ++counts_.flats;
        return Line("flat", name, Write("flats/", name, ".png", EncodePalettedPng(flat, palette_)));
      }
    }
    // A raw flat goes in as it is through a flat line too.
    ++counts_.raw;
    if (bytes.size() == kFlatBytes) return Line("flat", name, Write("flats/", name, ".lmp", bytes));
    return Line("flat", name, Write("lumps/", name, ".lmp", bytes));
  }

  std::optional<std::string> MusicLine(const std::string& name, const Bytes& bytes) {
    const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                                 std::min<size_t>(bytes.size(), 4));
    const char* extension = start == "MThd" ? ".mid" : start == "MUS\x1A" ? ".mus" : nullptr;
    if (extension == nullptr) return std::nullopt;
    ++counts_.music;
    return Line("lump", name, Write("music/", name, extension, bytes));
  }

  std::optional<std::string> SoundLine(const std::string& name, const Bytes& bytes) {
    if (!name.starts_with("DS")) return std::nullopt;
    const std::optional<Sound> sound = DecodeDmx(bytes);
    if (!sound) return std::nullopt;
    const Bytes wav = EncodeWav(*sound);
    try {
      if (ImportSound(wav) != bytes) return std::nullopt;
    } catch (const MediaError&) {
      return std::nullopt;
    }
    ++counts_.sounds;
    return Line("lump", name, Write("sounds/", name, ".wav", wav));
  }

  static bool LooksLikePicture(const std::string& name) {
    return !kDataLumps.contains(name) && !IsDemo(name);
  }

  std::optional<std::string> PictureLine(const std::string& name, const Bytes& bytes, Space space) {
    const std::optional<IndexedPicture> picture = DecodeDoomPicture(bytes);
    if (!picture || picture->width > 4096 || picture->height > 1024) return std::nullopt;
    // The rebuild encodes the picture again: only a lump laid out as that encoding lays
    // it out (posts cut as it cuts them, no bytes beside them) comes back byte for byte.
    if (!ComesBack(*picture)) return std::nullopt;
    try {
      if (EncodeDoomPicture(*picture) != bytes) return std::nullopt;
    } catch (const MediaError&) {
      return std::nullopt;
    }
    const char* folder = space == Space::kSprites   ? "sprites/"
                         : space == Space::kPatches ? "patches/"
                                                    : "graphics/";
    const char* word = space == Space::kPatches   ? "patch"
                       : space == Space::kSprites ? "sprite"
                                                  : "lump";
    ++counts_.pictures;
    const bool sprite = space == Space::kSprites;
    return Line(word, name,
                Write(folder, name, ".png",
                      EncodePalettedPng(*picture, palette_, PngPacking::kSmall, sprite)));
  }

  std::string Raw(const char* folder, const std::string& name, const Bytes& bytes) {
    ++counts_.raw;
    return Line("lump", name, Write(std::string(folder) + "/", name, ".lmp", bytes));
  }

  static std::string Line(const char* word, const std::string& name, const std::string& file) {
    return std::string(word) + " " + QuotedImportName(name) + " = " + file;
  }

  // Writes the lump's file in `folder`; returns its name there. Names that differ only
  // in what a file name cannot hold, or in case on a folder that ignores it, get a
  // number: "~2".
  std::string Write(const std::string& folder, const std::string& name, const char* extension,
                    std::span<const uint8_t> bytes) {
    const std::string base = folder + FileNameOf(name);
    std::string relative = base + extension;
    for (int number = 2; !taken_.insert(UpperCased(relative)).second; ++number)
      relative = base + "~" + std::to_string(number) + extension;
    out_.Write(relative, bytes);
    return relative;
  }

  FolderWriter& out_;
  const Palette& palette_;  // the PNGs' colours
  ColourMatcher matcher_;   // the rebuild's, by which a PNG must give the lump back
  WorkProgress& progress_;
  ExtractWatcher& watcher_;
  std::array<bool, 256> returns_{};
  ExtractCounts counts_;
  std::set<std::string> taken_;  // the files' names in upper case
  std::optional<Bytes> pnames_;
  bool hasTexture2_ = false;
  std::set<std::string> patchPictures_;
  size_t done_ = 0;
  size_t count_ = 0;
};

}  // namespace

ExtractCounts ExtractWad(const std::string& wadPath, const std::string& folder,
                         const std::string& shownFolder, const Palette& shown,
                         const Palette& rebuilt, WorkProgress& progress, ExtractWatcher& watcher) {
  SourceWad wad(wadPath);
  ScanProgress quiet;
  std::vector<SourceLevel> levels;
  std::vector<WadDirectoryEntry> outside;
  ScanLevels(
      wad, quiet, [&](SourceLevel&& level) { levels.push_back(std::move(level)); },
      [&](const WadDirectoryEntry& entry, bool inLevel) {
        if (!inLevel) outside.push_back(entry);
      });
  FolderWriter out(folder, shownFolder);
  try {
    ExtractCounts counts =
        Extraction(out, shown, rebuilt, progress, watcher).Run(wad, wadPath, levels, outside);
    out.Keep();
    return counts;
  } catch (...) {
    // What was written goes before anything else is said; what others put in its
    // folders meanwhile stays, and with it those folders.
    if (out.TakeBack() > 0) {
      watcher.TakenBack(out.Stayed());
    } else {
      watcher.TakenBack({});
    }
    throw;
  }
}

}  // namespace cairnmill::media

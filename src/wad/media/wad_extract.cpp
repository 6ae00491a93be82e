/*
 * Takes a WAD apart into a folder of ordinary files and a slot file from which it can be built
 * again. Levels are written first as small WADs, then the lumps outside them in directory order,
 * each adding a line to the recipe, which is written last. A flat, sound or picture is converted
 * only if importing the result gives back the very same bytes; otherwise the lump is kept raw. If
 * anything fails while the files are being written, the folder is emptied again.
 */
#include "wad/media/wad_extract.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "platform/paths.h"
#include "platform/text.h"
#include "platform/wad_files.h"
#include "wad/media/dmx_sound.h"
#include "wad/media/picture_import.h"
#include "wad/media/sound_import.h"
#include "wad/media/wad_lumps.h"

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

// A lump name as a file name: letters, digits, '_' and '-' as they are, any other byte
// as %XX, so no name can leave its folder or hide itself.
std::string FileNameOf(const std::string& name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string file;
  for (const char c : name) {
    // isalnum is undefined for a negative char, so the byte is made unsigned first. VILE[1 becomes
    // VILE%5B1, and as '%' is escaped too, two different names cannot end up as the same text.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '_' || c == '-') {
      file += c;
    } else {
      file += '%';
      file += kHex[byte >> 4];
      file += kHex[byte & 15];
    }
  }
  return file;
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

// Builds the whole file in memory: a 12-byte header, the lumps' data, then the directory of
// 16-byte entries.
Bytes WadOf(const std::vector<std::pair<std::string, Bytes>>& lumps) {
  Bytes data;
  Bytes directory;
  const auto put32 = [](Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  for (const auto& [name, bytes] : lumps) {
    // The offset is taken before this lump's data is added, and counts the header: a first lump of
    // 10 bytes sits at 12 and the second at 22.
    put32(directory, static_cast<uint32_t>(12 + data.size()));
    put32(directory, static_cast<uint32_t>(bytes.size()));
    const LumpName field = MakeLumpName(name);
    directory.insert(directory.end(), field.begin(), field.end());
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  Bytes wad = {'P', 'W', 'A', 'D'};
  put32(wad, static_cast<uint32_t>(lumps.size()));
  put32(wad, static_cast<uint32_t>(12 + data.size()));
  wad.insert(wad.end(), data.begin(), data.end());
  wad.insert(wad.end(), directory.begin(), directory.end());
  return wad;
}

// Whether the folder was made here (it may also have been there, empty).
bool PrepareFolder(const std::string& folder) {
  std::error_code error;
  if (std::filesystem::exists(folder, error)) {
    if (!std::filesystem::is_directory(folder, error)) throw MediaError(folder + " is no folder");
    // Starting from an empty folder is what allows Run to delete everything in it after a failure.
    if (!std::filesystem::is_empty(folder, error))
      throw MediaError(folder + " is not empty: nothing is written over");
    return false;
  }
  std::filesystem::create_directories(folder, error);
  if (error) throw MediaError("cannot make " + folder + ": " + error.message());
  return true;
}

// Good for one run: the counts, the names seen and the marker stack build up over the lumps and
// are not reset. Both palettes are held by reference, one of them inside the matcher, and must
// outlive the object.
class Extraction {
 public:
  Extraction(const std::string& folder, const Palette& shown, const Palette& rebuilt,
             ImportProgress& progress)
      : folder_(folder), palette_(shown), matcher_(rebuilt), progress_(progress) {}

  ExtractCounts Run(const std::string& wadPath) {
    SourceWad wad(wadPath);
    ScanProgress quiet;
    std::vector<SourceLevel> levels;
    std::vector<WadDirectoryEntry> outside;
    // The scan comes before the folder is made, so a WAD that cannot be read leaves nothing behind
    // on disk. Levels and outside lumps are gathered in separate lists, each in scan order.
    ScanLevels(
        wad, quiet, [&](SourceLevel&& level) { levels.push_back(std::move(level)); },
        [&](const WadDirectoryEntry& entry, bool inLevel) {
          if (!inLevel) outside.push_back(entry);
        });
    // Must stay outside the try: when it refuses a folder that holds files, the clean-up below
    // must not run on them.
    madeFolder_ = PrepareFolder(folder_);
    // A failure takes back what was written: the folder is as it was found.
    try {
      return Fill(wad, levels, outside, wadPath);
    } catch (...) {
      // Errors while deleting go into this code, so that the first failure is the one passed on by
      // the throw.
      std::error_code ignored;
      for (const auto& entry : std::filesystem::directory_iterator(folder_, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
      if (madeFolder_) std::filesystem::remove(folder_, ignored);
      throw;
    }
  }

 private:
  ExtractCounts Fill(const SourceWad& wad, const std::vector<SourceLevel>& levels,
                     const std::vector<WadDirectoryEntry>& outside, const std::string& wadPath) {
    std::string recipe = "# The lumps of " + wadPath + ", built again by cairnmill-build --slots " +
                         kSlotFile + "\n# (pictures in the palette they were taken out in)\n" +
                         "output = " + OutputName(wadPath) + "\n";
    WriteLevels(wad, levels, recipe);
    const size_t count = outside.size();
    for (size_t i = 0; i < count; ++i) {
      progress_.Importing(i, count,
                          ImportLine{ImportKind::kLump, Name(outside[i]), Name(outside[i]), ""});
      // LineFor writes the lump's file and returns its line, so the recipe keeps the order of the
      // directory, on which the markers depend.
      recipe += LineFor(outside[i], LumpData(wad, outside[i])) + "\n";
    }
    Write(kSlotFile, Bytes(recipe.begin(), recipe.end()));
    return counts_;
  }

  static std::string Name(const WadDirectoryEntry& entry) { return PrintableName(entry.lumpName); }

  static std::string OutputName(const std::string& wadPath) {
    // Without a '/' find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole path
    // as the name. A path that ends in '/' leaves an empty name and falls back to pack.wad.
    std::string name = wadPath.substr(wadPath.find_last_of('/') + 1);
    return name.empty() ? "pack.wad" : name;
  }

  void WriteLevels(const SourceWad& wad, const std::vector<SourceLevel>& levels,
                   std::string& recipe) {
    std::set<MapName> written;
    MapName previous = MapName::NoLevel();
    for (const SourceLevel& level : levels) {
      // A repeated level goes on to be written: it replaces the earlier file at the same path and
      // the same entry in slots_, which is why the last one counts.
      if (!written.insert(level.map).second) {
        counts_.notes.push_back("level " + level.map.Text() +
                                " is held more than once: only the last is built again");
      }
      if (level.map < previous) {
        counts_.notes.push_back("level " + level.map.Text() + " comes after " + previous.Text() +
                                ": the pack is built again in slot order");
      }
      previous = level.map;
      std::vector<std::pair<std::string, Bytes>> lumps;
      for (const LevelLump& lump : level.lumps)
        lumps.emplace_back(PrintableName(lump.entry.lumpName), LumpData(wad, lump.entry));
      const std::string file = "maps/" + level.map.Text() + ".wad";
      Write(file, WadOf(lumps));
      ++counts_.levels;
      slots_[level.map] = level.map.Text() + "=" + file;
    }
    // The map is sorted by level, so the lines come out in slot order whatever the order in the
    // WAD.
    for (const auto& [map, line] : slots_) recipe += line + "\n";
  }

  // The recipe's line for one lump outside the levels, its file written.
  std::string LineFor(const WadDirectoryEntry& entry, const Bytes& bytes) {
    // Settles a lump by the first test that claims it, from the name checks through markers,
    // flats, music and sounds to pictures, and falls back to raw bytes.
    const std::string name = Name(entry);
    // A recipe line reads "word name = file", so a space or '=' in the name would break it. Lower
    // case and bytes that PrintableName had to change are refused too, as the name written would
    // not be the one in the WAD.
    if (NameBytes(entry.lumpName).substr(0, name.size()) != name || UpperCased(name) != name ||
        name.find_first_of(" =") != std::string::npos || name.empty()) {
      counts_.notes.push_back("lump " + name +
                              ": its name cannot be written in a slot file as it is; left out");
      return "# " + name + ": left out";
    }
    // Unlike levels, the first of several equal names is kept. The name is recorded only once it
    // has passed the check above.
    if (!seen_.insert(name).second) {
      counts_.notes.push_back("lump " + name +
                              " is held more than once: only the first is built again");
      return "# " + name + " again: left out";
    }
    // Only an empty lump counts as a marker; one with content is treated like any other lump.
    if (name.ends_with("_START") && bytes.empty()) {
      // Unknown prefixes are pushed too, as kLoose, so that their _END takes off its own entry and
      // not the one around it. After S_START, TROOA1 is filed under sprites until S_END.
      spaces_.push_back(SpaceOfStart(name));
      return Raw("markers", name, bytes);
    }
    if (name.ends_with("_END") && bytes.empty()) {
      // An _END with no open _START is still written out, but there is nothing to take off the
      // stack.
      if (!spaces_.empty()) spaces_.pop_back();
      return Raw("markers", name, bytes);
    }
    const Space space = spaces_.empty() ? Space::kLoose : spaces_.back();
    // Flats are settled by place alone, before the other tests, since their bytes have no header
    // to tell them by.
    if (space == Space::kFlats) return FlatLine(name, bytes);
    if (auto line = MusicLine(name, bytes)) return *line;
    if (auto line = SoundLine(name, bytes)) return *line;
    // Between sprite or patch markers the name is not held against a lump; elsewhere the listed
    // data lumps and demos are never tried as pictures.
    if (space != Space::kLoose || LooksLikePicture(name)) {
      if (auto line = PictureLine(name, bytes, space)) return *line;
    }
    return Raw("lumps", name, bytes);
  }

  std::string FlatLine(const std::string& name, const Bytes& bytes) {
    if (bytes.size() == kFlatBytes) {
      const Bytes png = EncodePng(ToRgba(FlatPicture(bytes), palette_));
      // This can fail even for a plain flat: if palette entries 5 and 9 hold the same colour, a
      // byte 9 comes back as 5, the lowest match. A rebuild palette unlike the one shown can also
      // change bytes. The flat is then written raw.
      if (ImportFlat(png, matcher_) == bytes) {
        ++counts_.flats;
        return Line("flat", name, Write("flats/" + FileNameOf(name) + ".png", png));
      }
    }
    // A raw flat goes in as it is through a flat line too.
    ++counts_.raw;
    // ImportFlat takes raw bytes only at this exact size, so any other length is listed as a plain
    // lump.
    if (bytes.size() == kFlatBytes)
      return Line("flat", name, Write("flats/" + FileNameOf(name) + ".lmp", bytes));
    return Line("lump", name, Write("lumps/" + FileNameOf(name) + ".lmp", bytes));
  }

  std::optional<std::string> MusicLine(const std::string& name, const Bytes& bytes) {
    // At most four bytes are viewed, so a shorter lump simply matches neither magic. Music is
    // recognised by content whatever its name, and its bytes are not converted.
    const std::string_view start(reinterpret_cast<const char*>(bytes.data()),
                                 std::min<size_t>(bytes.size(), 4));
    const char* extension = start == "MThd" ? ".mid" : start == "MUS\x1A" ? ".mus" : nullptr;
    if (extension == nullptr) return std::nullopt;
    ++counts_.music;
    return Line("lump", name, Write("music/" + FileNameOf(name) + extension, bytes));
  }

  std::optional<std::string> SoundLine(const std::string& name, const Bytes& bytes) {
    if (!name.starts_with("DS")) return std::nullopt;
    const std::optional<Sound> sound = DecodeDmx(bytes);
    if (!sound) return std::nullopt;
    const Bytes wav = EncodeWav(*sound);
    try {
      // Compared before anything is written, so a rejected WAV leaves no file. A lump at 8000 Hz
      // fails here, for instance, because the import resamples it to 11025.
      if (ImportSound(wav) != bytes) return std::nullopt;
    } catch (const MediaError&) {
      return std::nullopt;
    }
    ++counts_.sounds;
    return Line("lump", name, Write("sounds/" + FileNameOf(name) + ".wav", wav));
  }

  static bool LooksLikePicture(const std::string& name) {
    return !kDataLumps.contains(name) && !IsDemo(name);
  }

  std::optional<std::string> PictureLine(const std::string& name, const Bytes& bytes, Space space) {
    const std::optional<IndexedPicture> picture = DecodeDoomPicture(bytes);
    // Larger pictures are not converted and end up raw under lumps.
    if (!picture || picture->width > 4096 || picture->height > 1024) return std::nullopt;
    const char* folder = space == Space::kSprites   ? "sprites/"
                         : space == Space::kPatches ? "patches/"
                                                    : "graphics/";
    // Only patches get a word of their own; sprites and graphics go in as plain lumps.
    const char* word = space == Space::kPatches ? "patch" : "lump";
    Bytes png = EncodePng(ToRgba(*picture, palette_));
    try {
      // The encoder writes one fixed layout, so a lump whose columns were packed differently fails
      // here even if it looks the same, as does one whose colours match other indexes.
      if (ImportPicture(png, matcher_) == bytes) {
        ++counts_.pictures;
        return Line(word, name, Write(folder + FileNameOf(name) + ".png", png));
      }
    } catch (const MediaError&) {
    }
    return std::nullopt;
  }

  std::string Raw(const char* folder, const std::string& name, const Bytes& bytes) {
    // Counts markers as well as lumps that nothing else claimed.
    ++counts_.raw;
    return Line("lump", name, Write(std::string(folder) + "/" + FileNameOf(name) + ".lmp", bytes));
  }

  static std::string Line(const char* word, const std::string& name, const std::string& file) {
    return std::string(word) + " " + name + " = " + file;
  }

  // Writes the file under the folder; returns its name there. The folder is new (or was
  // empty), so nothing of the user's is replaced, and a failure takes it all back.
  std::string Write(const std::string& relative, const Bytes& bytes) {
    const std::string path = JoinPath(folder_, relative);
    std::error_code ignored;
    // A failure here needs no check of its own: the file then cannot be opened, and the test after
    // close reports it.
    std::filesystem::create_directories(FolderOf(path), ignored);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closed before the test because buffered bytes may reach the disk only now, and a full disk
    // would otherwise go unnoticed.
    out.close();
    if (!out) throw WriteError("cannot write " + path + ": " + std::strerror(errno));
    return relative;
  }

  std::string folder_;
  const Palette& palette_;  // the PNGs' colours
  // One matcher serves the whole run, so colours already looked up are reused from one lump to the
  // next.
  ColourMatcher matcher_;   // the rebuild's, by which a PNG must give the lump back
  ImportProgress& progress_;
  ExtractCounts counts_;
  std::map<MapName, std::string> slots_;
  std::set<std::string> seen_;
  // The open markers, innermost last; empty means outside all of them.
  std::vector<Space> spaces_;
  bool madeFolder_ = false;
};

}  // namespace

ExtractCounts ExtractWad(const std::string& wadPath, const std::string& folder,
                         const Palette& shown, const Palette& rebuilt, ImportProgress& progress) {
  // The object lives only for this expression, so the palettes and the progress it refers to need
  // to last no longer than the call.
  return Extraction(folder, shown, rebuilt, progress).Run(wadPath);
}

}  // namespace cairnmill::media

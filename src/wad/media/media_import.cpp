#include "wad/media/media_import.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

#include "platform/wad_files.h"
#include "wad/media/lump_kinds.h"
#include "wad/media/picture_import.h"
#include "wad/media/sound_import.h"
#include "wad/media/wad_lumps.h"
#include "wad/music_names.h"
#include "wad/texture_tables.h"
#include "wad/umapinfo/umapinfo_document.h"
#include "wad/wad_format.h"

namespace cairnmill::media {

namespace {

enum class Block { kNone, kPatches, kFlats, kSprites };

// A converted import waiting to be placed. `line` is borrowed, either from the vector given to Run
// or from skyLines_, and both must outlive made_'s use.
struct Made {
  const ImportLine* line = nullptr;
  Bytes bytes;
  Block block = Block::kNone;
};

std::string NameOf(const ExtraLump& lump) {
  return CanonicalName(NameBytes(lump.name));
}

bool IsMusic(std::span<const uint8_t> bytes) {
  const auto starts = [&](std::string_view magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  return starts(std::string_view("MUS\x1A", 4)) || starts("MThd");
}

// A file named NAME.lmp is a lump taken out as it is, and goes in as it is.
bool AsItIs(const ImportLine& line) {
  const std::string& file = line.value;
  return file.size() > 4 && (file.ends_with(".lmp") || file.ends_with(".LMP"));
}

// ImportFailure is not a MediaError, so a call from inside Make's try block is not caught and
// prefixed a second time.
[[noreturn]] void Fail(const ImportLine& line, const std::string& message) {
  throw ImportFailure(line.where + ": " + message);
}

// Every map slot's level track: a `lump` of one of these names is music for a level.
std::set<std::string> LevelTracks() {
  std::set<std::string> tracks;
  for (int episode = 1; episode <= 4; ++episode) {
    for (int mission = 1; mission <= 9; ++mission) {
      const std::string map = "E" + std::to_string(episode) + "M" + std::to_string(mission);
      if (auto track = MusicLumpFor(map)) tracks.insert(*track);
    }
  }
  for (int number = 1; number <= 32; ++number) {
    const std::string map = (number < 10 ? "MAP0" : "MAP") + std::to_string(number);
    if (auto track = MusicLumpFor(map)) tracks.insert(*track);
  }
  return tracks;
}

// Fewer bytes than a DMX header, all 0: what Freedoom ships for a sound it has not made
// yet, which the engines pass over without playing.
bool IsSilentPlaceholder(std::span<const uint8_t> bytes) {
  return bytes.size() > 0 && bytes.size() < kDmxHeaderBytes &&
         std::all_of(bytes.begin(), bytes.end(), [](uint8_t byte) { return byte == 0; });
}

// Whether the bytes already are a lump of `kind` (any bytes are a lump of no kind).
bool HoldsKind(LumpKind kind, std::span<const uint8_t> bytes) {
  switch (kind) {
    case LumpKind::kPicture:
      return DecodeDoomPicture(bytes).has_value();
    case LumpKind::kSound:
      return DecodeDmx(bytes).has_value() || IsSilentPlaceholder(bytes);
    case LumpKind::kPcSpeaker:
      // Format 0, a count of tones, then the tones.
      return bytes.size() >= 4 && bytes[0] == 0 && bytes[1] == 0 &&
             size_t{Little16(bytes, 2)} <= bytes.size() - 4;
    case LumpKind::kMusic:
      return IsMusic(bytes);
    case LumpKind::kAny:
      break;
  }
  return true;
}

const char* Expected(LumpKind kind) {
  switch (kind) {
    case LumpKind::kPicture:
      return "a PNG, GIF, BMP or Doom picture";
    case LumpKind::kSound:
      return "a WAV, FLAC, Ogg or DMX sound";
    case LumpKind::kPcSpeaker:
      return "a PC speaker sound of format 0";
    case LumpKind::kMusic:
      return "a MUS or MIDI file";
    case LumpKind::kAny:
      break;
  }
  return "any file";
}

// What a file is, as far as the lump rules tell.
std::string KindOfFile(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return "an empty file";
  if (IsImageFile(bytes)) return "a picture file";
  if (IsSoundFile(bytes)) return "a sound file";
  if (IsMusic(bytes)) return "music";
  if (DecodeDoomPicture(bytes)) return "a Doom picture";
  if (DecodeDmx(bytes)) return "a DMX sound";
  return "none of those";
}

class Importer {
 public:
  Importer(const ImportContext& context, WorkProgress& progress)
      : context_(context), progress_(progress) {}

  std::vector<std::string> Run(const std::vector<ImportLine>& imports,
                               std::vector<ExtraLump>& lumps) {
    CheckLines(imports);
    for (size_t i = 0; i < imports.size(); ++i) {
      progress_.Reached(i, imports.size(), imports[i].value);
      Make(imports[i]);
    }
    // Everything that can fail is done on a copy; the lumps go in in the recipe's order,
    // so a recipe written out in a WAD's order builds its lumps in that order.
    std::vector<ExtraLump> result = lumps;
    int ownBlocks = 0;  // the recipe's lump ..._START lines not yet ended by an ..._END
    for (size_t i = 0; i < made_.size(); ++i) {
      Made& made = made_[i];
      if (i == texturesFrom_) texturesAt_ = result.size();
      if (made.block == Block::kNone) {
        PutLoose(result, made.line->name, std::move(made.bytes));
        if (made.line->name.ends_with("_START")) ++ownBlocks;
        if (made.line->name.ends_with("_END") && ownBlocks > 0) --ownBlocks;
      } else if (ownBlocks > 0) {
        result.push_back(ExtraLump{MakeLumpName(made.line->name), std::move(made.bytes)});
      } else {
        inOrder_ = false;  // a block of the pack's own takes it, wherever that block is
        if (made.block == Block::kPatches) {
          PutInBlock(result, "PP_START", "PP_END", made);
        } else if (made.block == Block::kSprites) {
          PutInBlock(result, "SS_START", "SS_END", made);
        } else {
          PutInBlock(result, "FF_START", "FF_END", made);
        }
      }
    }
    if (texturesFrom_ == made_.size()) texturesAt_ = result.size();
    if (!textures_.empty()) PutTextures(result);
    if (!skies_.empty()) NameSkies(result);
    lumps = std::move(result);
    return warnings_;
  }

 private:
  void CheckLines(const std::vector<ImportLine>& imports) {
    // Keyed by kind and name together, so a lump and a flat may share a name while two flats may
    // not. The value is where the first one stood, for the message.
    std::map<std::pair<ImportKind, std::string>, std::string> first;
    for (const ImportLine& line : imports) {
      const auto [earlier, fresh] = first.emplace(std::pair(line.kind, line.name), line.where);
      if (!fresh) {
        Fail(line, std::string(ImportWord(line.kind)) + " " + line.name +
                       " given more than once (also " + earlier->second + ")");
      }
      if (line.kind == ImportKind::kSky && std::find(context_.slots.begin(), context_.slots.end(),
                                                     line.name) == context_.slots.end()) {
        Fail(line, "sky for " + line.name + ", a slot the pack does not fill");
      }
    }
  }

  void Make(const ImportLine& line) {
    if (line.kind == ImportKind::kTexture) {
      if (textures_.empty()) texturesFrom_ = made_.size();
      textures_.push_back({line.name, line.value, &line});
      return;
    }
    try {
      // The file is read once and held once: a lump that is the file itself takes its bytes.
      Bytes file = ReadImport(line);
      const MatcherSource matcher = [this]() -> ColourMatcher& { return Matcher(); };
      switch (line.kind) {
        case ImportKind::kLump:
          made_.push_back(
              {&line, LumpOfFile(line.name, std::move(file), matcher, AsItIs(line)), Block::kNone});
          WarnOfTrack(line);
          break;
        case ImportKind::kFlat:
          if (AsItIs(line) && file.size() != kFlatBytes)
            throw MediaError("a raw flat is 4096 bytes, not " + std::to_string(file.size()));
          made_.push_back(
              {&line, AsItIs(line) ? std::move(file) : ImportFlat(file, Matcher()), Block::kFlats});
          break;
        case ImportKind::kPatch:
          made_.push_back({&line, AsItIs(line) ? std::move(file) : ImportPicture(file, Matcher()),
                           Block::kPatches});
          NotePatchSize(made_.back());
          break;
        case ImportKind::kSprite:
          made_.push_back(
              {&line, AsItIs(line) ? std::move(file) : ImportSprite(file), Block::kSprites});
          break;
        case ImportKind::kSky:
          skyLines_.push_back(line);
          skyLines_.back().name = SkyName(line.name);
          made_.push_back({&skyLines_.back(), ImportPicture(file, Matcher()), Block::kPatches});
          NotePatchSize(made_.back());
          textures_.push_back({SkyName(line.name), SkyName(line.name), &line});
          skies_.push_back(line.name);
          break;
        case ImportKind::kTexture:
          break;
      }
    } catch (const MediaError& error) {
      Fail(line, line.value + ": " + error.what());
    }
  }

  // A sprite stands on the floor at its middle unless its file says otherwise: offsets
  // of half its width and its whole height where a picture has no grAb.
  Bytes ImportSprite(std::span<const uint8_t> file) {
    if (!IsImageFile(file)) return ImportPicture(file, Matcher());
    RgbaImage image = DecodeImage(file);
    if (!image.offsets) image.offsets = Offsets{image.width / 2, image.height};
    return EncodeDoomPicture(ToIndexed(image, Matcher()));
  }

  ColourMatcher& Matcher() {
    if (!matcher_) matcher_.emplace(context_.palette);
    return *matcher_;
  }

  static Bytes ReadImport(const ImportLine& line) {
    try {
      return FileData(line.value);
    } catch (const ReadError& error) {
      Fail(line, line.value + ": cannot read: " + error.what());
    }
  }

  // A patch's size as a texture of it needs it, taken before its bytes join the lumps.
  void NotePatchSize(const Made& made) {
    const std::optional<IndexedPicture> picture = DecodeDoomPicture(made.bytes);
    if (picture) patchSizes_[made.line->name] = {picture->width, picture->height};
  }

  void WarnOfTrack(const ImportLine& line) {
    if (KindOfLump(line.name) != LumpKind::kMusic) return;
    if (!tracks_) tracks_ = LevelTracks();
    if (!tracks_->contains(line.name)) return;
    for (const std::string& slot : context_.slots) {
      if (MusicLumpFor(slot) == line.name) return;
    }
    warnings_.push_back(line.where + ": " + line.name + " is a level's track, but no slot of " +
                        "the pack plays it");
  }

  static void PutLoose(std::vector<ExtraLump>& lumps, const std::string& name, Bytes bytes) {
    bool inBlock = false;
    for (auto it = lumps.rbegin(); it != lumps.rend(); ++it) {
      const std::string existing = NameOf(*it);
      // Walking backwards, an end marker opens a block and its start closes it.
      if (existing.ends_with("_END")) inBlock = true;
      if (existing.ends_with("_START")) inBlock = false;
      // Names match as the engines match them, case and all: "abc" is not "ABC".
      const std::string_view exact = NameBytes(it->name);
      if (!inBlock && exact.substr(0, exact.find('\0')) == name) {
        it->data = std::move(bytes);
        return;
      }
    }
    lumps.push_back(ExtraLump{MakeLumpName(name), std::move(bytes)});
  }

  static void PutInBlock(std::vector<ExtraLump>& lumps, const char* start, const char* end,
                         Made& made) {
    auto blockEnd = std::find_if(lumps.begin(), lumps.end(),
                                 [&](const ExtraLump& lump) { return NameOf(lump) == end; });
    if (blockEnd == lumps.end()) {
      lumps.push_back(ExtraLump{MakeLumpName(start), {}});
      lumps.push_back(ExtraLump{MakeLumpName(end), {}});
      blockEnd = lumps.end() - 1;
    }
    auto blockStart = std::find_if(lumps.begin(), blockEnd,
                                   [&](const ExtraLump& lump) { return NameOf(lump) == start; });
    for (auto it = blockStart; it != blockEnd; ++it) {
      if (NameOf(*it) == made.line->name) {
        it->data = std::move(made.bytes);
        return;
      }
    }
    lumps.insert(blockEnd, ExtraLump{MakeLumpName(made.line->name), std::move(made.bytes)});
  }

  // The tables the pack writes: its own when the resource work wrote them, else the game's.
  struct Tables {
    std::vector<std::string> pnames;
    std::vector<TextureDefinition> textures;
  };
  Tables TablesFrom(const std::vector<ExtraLump>& lumps, const ImportLine& asking) const {
    std::optional<Bytes> texture1;
    std::optional<Bytes> pnames;
    for (const ExtraLump& lump : lumps) {
      if (NameOf(lump) == "TEXTURE1") texture1 = lump.data;
      if (NameOf(lump) == "PNAMES") pnames = lump.data;
    }
    const std::optional<Bytes> ownPnames = texture1 ? std::nullopt : pnames;
    if (!texture1 || !pnames) {
      texture1 = context_.gameLump ? context_.gameLump("TEXTURE1") : std::nullopt;
      pnames = context_.gameLump ? context_.gameLump("PNAMES") : std::nullopt;
    }
    // Without a game, a recipe that brings its own PNAMES (a WAD taken apart, whose
    // texture lines are its whole table) starts a table of its own.
    if ((!texture1 || !pnames) && ownPnames) {
      try {
        return Tables{ParsePnames(*ownPnames), {}};
      } catch (const ResourceFormatError& error) {
        Fail(asking, error.what());
      }
    }
    if (!texture1 || !pnames) {
      Fail(asking, std::string(ImportWord(asking.kind)) + " " + asking.name +
                       " needs the game's TEXTURE1 and PNAMES (--iwad IWAD): a pack's " +
                       "TEXTURE1 replaces the game's whole table");
    }
    try {
      Tables tables;
      tables.pnames = ParsePnames(*pnames);
      tables.textures = ParseTextureTable(*texture1, tables.pnames, "TEXTURE1");
      return tables;
    } catch (const ResourceFormatError& error) {
      Fail(asking, error.what());
    }
  }

  // The size of the patch a texture names: imported here, carried, or the game's.
  std::pair<int, int> PatchSize(const std::vector<ExtraLump>& lumps, const std::string& patch,
                                const ImportLine& asking) const {
    if (const auto imported = patchSizes_.find(patch); imported != patchSizes_.end())
      return imported->second;
    std::optional<Bytes> bytes;
    for (auto it = lumps.rbegin(); !bytes && it != lumps.rend(); ++it) {
      if (NameOf(*it) == patch) bytes = it->data;
    }
    if (!bytes && context_.gameLump) bytes = context_.gameLump(patch);
    if (!bytes)
      Fail(asking, "texture " + asking.name + ": no patch " + patch + " here or in the game");
    const std::optional<IndexedPicture> picture = DecodeDoomPicture(*bytes);
    if (!picture) Fail(asking, "texture " + asking.name + ": " + patch + " is no Doom picture");
    return {picture->width, picture->height};
  }

  // A texture of several patches as its line gives it; each patch must be there.
  TextureDefinition Defined(const std::vector<ExtraLump>& lumps, const ImportLine& line) const {
    TextureDefinition texture{line.name, 0, int16_t(line.width), int16_t(line.height), 0, {}};
    for (const TexturePatch& patch : line.patches) {
      if (!patchSizes_.contains(patch.patch)) PatchSize(lumps, patch.patch, line);
      texture.patches.push_back(
          PatchPlacement{int16_t(patch.x), int16_t(patch.y), patch.patch, 1, 0});
    }
    return texture;
  }

  void PutTextures(std::vector<ExtraLump>& lumps) const {
    Tables tables = TablesFrom(lumps, *textures_.front().line);
    for (const WantedTexture& wanted : textures_) {
      TextureDefinition texture;
      if (!wanted.line->patches.empty()) {
        texture = Defined(lumps, *wanted.line);
      } else {
        const auto [width, height] = PatchSize(lumps, wanted.patch, *wanted.line);
        texture = TextureDefinition{wanted.name,     0, int16_t(width),
                                    int16_t(height), 0, {PatchPlacement{0, 0, wanted.patch, 1, 0}}};
      }
      // A texture of the game's (or a level's) name is replaced where it stands.
      const auto same =
          std::find_if(tables.textures.begin(), tables.textures.end(),
                       [&](const TextureDefinition& t) { return t.name == wanted.name; });
      if (same != tables.textures.end()) {
        *same = texture;
      } else {
        tables.textures.push_back(texture);
      }
    }
    PatchNames pnames(tables.pnames);
    const Bytes texture1 = EncodeTextureTable(tables.textures, pnames);
    // A new TEXTURE1 stands where the recipe's first texture line does, when the lumps
    // went in in the recipe's order (as a WAD taken apart writes them); else at the end.
    const bool placed = std::any_of(lumps.begin(), lumps.end(), [](const ExtraLump& lump) {
      return NameOf(lump) == "TEXTURE1";
    });
    if (!placed && inOrder_ && texturesAt_ < lumps.size()) {
      lumps.insert(lumps.begin() + long(texturesAt_),
                   ExtraLump{MakeLumpName("TEXTURE1"), texture1});
    } else {
      PutLoose(lumps, "TEXTURE1", texture1);
    }
    PutLoose(lumps, "PNAMES", pnames.Encode());
  }

  void NameSkies(std::vector<ExtraLump>& lumps) {
    const auto umapinfo = std::find_if(lumps.begin(), lumps.end(), [](const ExtraLump& lump) {
      return NameOf(lump) == "UMAPINFO";
    });
    if (!context_.umapinfo || umapinfo == lumps.end()) {
      for (const std::string& slot : skies_) {
        warnings_.push_back("sky " + slot + " is written as texture " + SkyName(slot) +
                            ", but only a UMAPINFO lump (--umapinfo) makes the slot use it");
      }
      return;
    }
    const std::string text(umapinfo->data.begin(), umapinfo->data.end());
    umapinfo::ParseOutcome parsed = umapinfo::Parse(text);
    if (!parsed.document) throw ImportFailure("UMAPINFO: " + parsed.error->Describe());
    for (const std::string& slot : skies_) SetSky(*parsed.document, slot);
    const std::string written = umapinfo::Write(*parsed.document);
    umapinfo->data.assign(written.begin(), written.end());
  }

  // Sets `skytexture` in the slot's map entry, adding an entry with no other properties when the
  // slot has none. An existing value is overwritten, so the recipe's sky wins over one already
  // named there.
  static void SetSky(umapinfo::Document& document, const std::string& slot) {
    auto entry = std::find_if(document.entries.begin(), document.entries.end(),
                              [&](const umapinfo::MapEntry& e) { return e.map == slot; });
    if (entry == document.entries.end()) {
      document.entries.push_back(umapinfo::MapEntry{slot, {}});
      // The push_back may have moved the entries, so the iterator is taken anew.
      entry = document.entries.end() - 1;
    }
    const umapinfo::Property sky{"skytexture", {umapinfo::Value::String(SkyName(slot))}};
    for (umapinfo::Property& property : entry->properties) {
      if (property.key == "skytexture") {
        property = sky;
        return;
      }
    }
    entry->properties.push_back(sky);
  }

  struct WantedTexture {
    std::string name;
    std::string patch;
    const ImportLine* line = nullptr;
  };

  const ImportContext& context_;
  WorkProgress& progress_;
  // Made at the first picture or track: most recipes hold neither.
  std::optional<ColourMatcher> matcher_;
  std::optional<std::set<std::string>> tracks_;
  std::vector<Made> made_;                                 // in the recipe's order
  std::map<std::string, std::pair<int, int>> patchSizes_;  // of the imported patches
  std::vector<WantedTexture> textures_;
  size_t texturesFrom_ = SIZE_MAX;  // the made lumps before the first texture line
  size_t texturesAt_ = SIZE_MAX;    // where that line stands among the lumps
  bool inOrder_ = true;             // every made lump went in in the recipe's order
  std::vector<std::string> skies_;
  std::deque<ImportLine> skyLines_;  // the patch line each sky stands for
  std::vector<std::string> warnings_;
};

}  // namespace

std::optional<Palette> RecipePalette(const std::vector<ImportLine>& imports) {
  for (const ImportLine& line : imports) {
    if (line.kind != ImportKind::kLump || line.name != "PLAYPAL") continue;
    try {
      // Its first colours only: the import reads the whole file, once.
      const Bytes file = FileStart(line.value, Palette::kBytes);
      if (IsImageFile(file) || IsSoundFile(file)) return std::nullopt;
      return Palette::FromPlaypal(file);
    } catch (const ReadError&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

Bytes LumpOfFile(std::string_view name, Bytes file, const MatcherSource& matcher, bool asItIs) {
  const LumpKind kind = KindOfLump(name);
  if (!asItIs) {
    if (IsImageFile(file) && (kind == LumpKind::kAny || kind == LumpKind::kPicture))
      return ImportPicture(file, matcher());
    if (IsSoundFile(file) && (kind == LumpKind::kAny || kind == LumpKind::kSound))
      return ImportSound(file);
  }
  if (HoldsKind(kind, file)) return file;
  throw MediaError(std::string(name) + " is read as " + KindWords(kind) + ", so it takes " +
                   Expected(kind) + "; this is " + KindOfFile(file));
}

std::vector<std::string> AddImports(const std::vector<ImportLine>& imports,
                                    const ImportContext& context, WorkProgress& progress,
                                    std::vector<ExtraLump>& lumps) {
  if (imports.empty()) return {};
  return Importer(context, progress).Run(imports, lumps);
}

}  // namespace cairnmill::media

// The lines of a pack's recipe that bring files in beside the levels, in a slot file and
// (as options) on the command line alike:
//
//   lump TITLEPIC = art/title.png     a lump: pictures become Doom pictures, sounds DMX
//                                     sounds, anything else (MIDI, MUS, ...) as it is
//   flat MYFLAT1 = art/floor.png      a 64 x 64 flat, written between FF_START and FF_END
//   patch MYWALL1 = art/wall.png      a patch, written between PP_START and PP_END
//   sprite TROOA1 = art/imp.png       a sprite, written between SS_START and SS_END; its
//                                     offsets are the PNG's grAb, else its bottom centre
//   texture MYWALL = MYWALL1          a texture of that one patch, in TEXTURE1 and PNAMES
//   texture BIGDOOR 128x96 = DOOR1 0 0, DOOR2 64 0
//                                     a texture of that size and those patches, each at
//                                     its x and y in the texture
//   sky E1M1 = art/sky.png            a sky for a slot, named in the UMAPINFO
//
// NAME may be quoted to keep what a plain name cannot say: lower case, blanks, "=" and
// any byte ("Mixed", "a b", "\x1B"; `\"` and `\\` for a quote and a backslash).
//
// Only the words are read here; the files are read when the pack is built.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cairnmill {

enum class ImportKind { kLump, kFlat, kPatch, kSprite, kTexture, kSky };

// A patch of a texture of several, at its place in the texture.
struct TexturePatch {
  std::string patch;  // upper case
  int x = 0;
  int y = 0;
  friend bool operator==(const TexturePatch&, const TexturePatch&) = default;
};

struct ImportLine {
  ImportKind kind = ImportKind::kLump;
  std::string name;   // the lump or texture, or the slot of a sky; upper case unless quoted
  std::string value;  // the file as written (for a one-patch texture: its patch, upper case)
  std::string where;  // "pack.txt:3", "--lump": what errors name
  // A texture of its size and patches (`texture NAME WxH = ...`); 0 and none otherwise.
  int width = 0;
  int height = 0;
  std::vector<TexturePatch> patches;
};

struct ImportLineReading {
  bool isImport = false;  // the line starts with one of the words above
  std::optional<ImportLine> line;
  std::optional<std::string> error;  // what is wrong with an import line
};

// A slot file's line, without its leading and trailing blanks.
ImportLineReading ParseImportLine(std::string_view content, std::string where);

// An option's value, "NAME=PATH", for the kind `option` names (--lump, --flat, --patch,
// --sprite, --texture, --sky; "NAME WxH=PATCH X Y, ..." for a texture of several
// patches); nothing read when `option` is none of those.
ImportLineReading ParseImportOption(std::string_view option, std::string_view value);

// "lump", "flat", ...: the word a line starts with.
const char* ImportWord(ImportKind kind);

// The line's text as a slot file writes it.
std::string ImportText(const ImportLine& line);

// A lump name as an import line writes it: as it is when it is upper case without blanks,
// quotes or "=", otherwise in quotes ("title pic", "\x1B[31m"), as the lines read it back.
std::string QuotedImportName(std::string_view name);

// The lump a sky of `slot` is written as: "SKY" and the slot ("SKYE1M1", "SKYMAP07").
std::string SkyName(std::string_view slot);

}  // namespace cairnmill

// The recipe's imports made into lumps and put among the lumps a build writes after its
// levels, in the recipe's order: a loose lump replaces a lump of the same name there or
// follows the rest, a patch joins PP_START ... PP_END and a flat FF_START ... FF_END (the
// blocks the resource work writes, or new ones where the first is met), unless the
// recipe's own lump lines have opened a block (F_START, say): then it follows in order
// until the recipe's lump line that ends the block; then textures
// join TEXTURE1 and PNAMES (those written, or the game's), and a sky is named in the
// UMAPINFO lump. Every file is read and converted before any
// lump changes, so a failed import leaves the lumps as they were. A file whose name ends
// in .lmp (as --extract writes lumps it does not convert) goes in as it is.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wad/import_lines.h"
#include "wad/media/doom_picture.h"
#include "wad/media/palette.h"
#include "wad/pwad_writer.h"
#include "wad/work_progress.h"

namespace cairnmill::media {

// An import that cannot be made (kBadImport, about no one file: the message names the
// recipe's line, the file and what is wrong, "pack.txt:4: art/floor.png: a flat is 64 x 64
// pixels; ...").
struct ImportFailure : WadError {
  explicit ImportFailure(const std::string& reason)
      : WadError(WadErrorKind::kBadImport, "", reason) {}
};

// A lump of the game the pack is for, by name; nothing when it has none (or there is no
// game).
using GameLump = std::function<std::optional<Bytes>(std::string_view name)>;

struct ImportContext {
  const Palette& palette;
  std::vector<std::string> slots;  // the pack's targets, "E1M1"
  GameLump gameLump;
  bool umapinfo = false;  // whether the build writes a UMAPINFO lump
};

// Throws ImportFailure. Returns the warnings (a level track no slot plays, a sky without
// a UMAPINFO lump). `progress` is told of each file, as its line names it, before it is read.
std::vector<std::string> AddImports(const std::vector<ImportLine>& imports,
                                    const ImportContext& context, WorkProgress& progress,
                                    std::vector<ExtraLump>& lumps);

// The palette of a recipe that brings in its own PLAYPAL (`lump PLAYPAL = FILE`, the
// colours the engines will show the pack in): its first 768 bytes; nothing otherwise, or
// when the file cannot be read or is too short (the import then says why, or takes it).
std::optional<Palette> RecipePalette(const std::vector<ImportLine>& imports);

// The lump a `lump NAME` line makes of a file. A name the engines read as a picture, a
// sound or music (lump_kinds.h) takes a file of that kind, converted (a PNG, GIF or BMP
// into a Doom picture, a WAV, FLAC or Ogg into a DMX sound) or as it is (a Doom picture, a
// DMX sound, MUS or MIDI), and nothing else; another name takes a picture or sound file
// converted, anything else as it is. `asItIs` (a NAME.lmp file) converts nothing. Throws
// MediaError.
// `matcher` gives the colour rule, asked only for a picture.
using MatcherSource = std::function<ColourMatcher&()>;
Bytes LumpOfFile(std::string_view name, Bytes file, const MatcherSource& matcher,
                 bool asItIs = false);

}  // namespace cairnmill::media

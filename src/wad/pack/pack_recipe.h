// A pack recipe: the slots of a pack, its output and its options, as a front end gathers
// them from its command line, its slot files or its table. The planner (pack.h) reads
// nothing else; every name in it has been found already by the front end's naming rules.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wad/import_lines.h"
#include "wad/map_name.h"
#include "wad/pack_settings.h"
#include "wad/slot_file.h"
#include "wad/slot_syntax.h"
#include "wad/wad_error.h"

namespace cairnmill::pack {

// A file of the pack: what is opened or written, and what messages and make rules call it.
struct NamedFile {
  std::string path;
  std::string shown;
};

struct PackSlot {
  MapName target;
  NamedFile file;
  MapName source;
  std::optional<std::string> levelName;  // the quoted name, when one is given
};

// The settings (wad/pack_settings.h) and the game the pack is for.
struct PackOptions : PackSettings {
  std::optional<NamedFile> iwad;
};

struct PackRecipe {
  NamedFile output;
  bool toStandardOutput = false;       // the output goes to standard output, not a file
  std::vector<PackSlot> slots;         // in the order they are written
  std::vector<std::string> slotFiles;  // as given, read in this order
  PackOptions options;
  // The files the pack brings in beside its levels (lump, flat, patch, texture and sky
  // lines), in the order they go in: each file's name as it is opened.
  std::vector<ImportLine> imports;
  std::string preview;  // the picture of the pack to draw (--preview), as given; or empty
  // A level not in its source fails the build (the batch tool); false skips its slot, as
  // the interactive tool does.
  bool missingLevelFails = true;
  // Slots the write reaches, in order with the others, though no level fills them: the
  // interactive table's, whose progress shows each.
  std::vector<MapName> reachedTargets;

  // The name messages give a path: as the user wrote it.
  std::string Shown(const std::string& path) const;
  // The sources, each once in the order first named, then the slot files and the files
  // the pack brings in.
  std::vector<std::string> Dependencies() const;
};

// What is wrong with the recipe as a whole (options that need each other, slots of two
// games for one UMAPINFO lump), in words a user of either tool reads; nothing if sound.
std::optional<std::string> RecipeProblem(const PackRecipe& recipe);

// What a front end was told, before any name is looked up or any slot file read.
struct RecipeRequest {
  std::vector<SlotArgument> slots;     // in the order given
  std::vector<std::string> slotFiles;  // as given
  std::string output;                  // as given; empty when not given
  bool toStandardOutput = false;
  std::string iwad;                 // as given; empty when not given
  GivenSettings settings;           // they win over the slot files' own
  std::vector<ImportLine> imports;  // they go in before the slot files' own
  std::string preview;              // as given; empty when not asked for
};

// Finds the file a name given in `folder` means ("" for the front end's own folder).
using FileNamer = std::function<NamedFile(const std::string& given, const std::string& folder)>;

// The options one slot file gives (wad/slot_file.h), its IWAD named from `folder`, the
// slot file's own: how both tools read a slot file's options (GatherRecipe merges those
// of several files).
PackOptions OptionsOf(const SlotFileOptions& options, const std::string& folder,
                      const FileNamer& namer);

// The recipe or why there is none: kCantRead for a slot file that cannot be read,
// kBadRecipe for anything else (a slot given twice, a bad line, no output, no slot). The
// failure's reason is the whole message, naming the slot file and line. What the request
// gives wins over what a slot file gives.
struct RecipeOutcome {
  std::optional<PackRecipe> recipe;
  std::optional<WadFailure> failure;  // when there is no recipe
};
// A slot file's import lines with their files named from `folder`, the slot file's own.
std::vector<ImportLine> ImportsOf(const SlotFile& file, const std::string& folder);

RecipeOutcome GatherRecipe(const RecipeRequest& request, const FileNamer& namer);

}  // namespace cairnmill::pack

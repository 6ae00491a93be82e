/*
 * Turns a front end's request and the slot files it lists into one recipe, or into the first
 * failure met. The request's slots and imports go in first, then each slot file is read in the
 * order given, its names resolved against its own folder. What the files say about output and
 * options is held apart until all are read, because the request's own choices are laid over it
 * last. The remaining functions answer questions about a finished recipe, or translate a single
 * slot file's options and imports.
 */
#include "wad/pack/pack_recipe.h"

#include <algorithm>
#include <set>
#include <type_traits>

#include "platform/paths.h"
#include "platform/text_files.h"
#include "platform/wad_files.h"
#include "wad/slot_file.h"

namespace cairnmill::pack {

namespace {

// The options of the slot files, each file's read by OptionsOf as the interactive tool
// reads its one file's: the IWAD as the first file that gives it says (a second file that
// gives it again is an error unless the request gives it itself), a flag set by any file,
// a value as the first file that gives it says (another file giving another is an error
// unless the request gives it itself).
struct FileOptions {
  PackOptions options;
  std::optional<std::string> iwadFrom;
  // Holds value settings only; flags are merged by "or", so no file needs remembering for them.
  std::map<std::string, std::string, std::less<>> valueFrom;  // a setting's key: its file
};

template <class Field>
constexpr bool kIsFlag = std::is_same_v<Field, bool>;

// Serves one gathering: Run moves the recipe or the failure out, so it must not be run twice.
// Steps report through failure_ instead of returning a result.
class Gathering {
 public:
  Gathering(const RecipeRequest& request, const FileNamer& namer)
      : request_(request), namer_(namer) {}

  RecipeOutcome Run() {
    for (const SlotArgument& slot : request_.slots) Add(slot, "", "the command line");
    recipe_.imports = request_.imports;
    recipe_.preview = request_.preview;
    // A failure in one file stops the later ones from being opened, and Finish from running.
    for (const std::string& name : request_.slotFiles) {
      if (failure_) break;
      ReadSlotFile(name);
    }
    if (!failure_) Finish();
    if (failure_) return RecipeOutcome{std::nullopt, std::move(failure_)};
    // Add has refused duplicate targets, so no two slots compare equal and the unstable sort still
    // gives one fixed order.
    std::sort(recipe_.slots.begin(), recipe_.slots.end(),
              [](const PackSlot& a, const PackSlot& b) { return a.target < b.target; });
    return RecipeOutcome{std::move(recipe_), std::nullopt};
  }

 private:
  void ReadSlotFile(const std::string& name) {
    // Recorded before the read, so the list follows the request's order.
    recipe_.slotFiles.push_back(name);
    std::string text;
    try {
      text = ReadTextFile(name);
    } catch (const ReadError& error) {
      Fail(WadErrorKind::kCantRead, name + ": cannot read: " + error.what());
      return;
    }
    const SlotFileReading reading = ParseSlotFile(text, name);
    if (!reading.file) {
      Fail(WadErrorKind::kBadRecipe, reading.error->Text());
      return;
    }
    const std::string folder = FolderOf(name);
    int number = 0;
    for (const SlotFileLine& fileLine : reading.file->lines) {
      // Counts entries without a slot too, so that the number in a message matches the entry's
      // place in the file.
      ++number;
      if (fileLine.slot) Add(*fileLine.slot, folder, name + ":" + std::to_string(number));
    }
    // The first file to give an output is remembered even when the request has its own, since
    // Finish decides between them. A second file's output is an error only if the request gives
    // none.
    if (reading.file->output && !outputFrom_) {
      outputFrom_ = name;
      fileOutput_ = namer_(*reading.file->output, folder);
    } else if (reading.file->output && request_.output.empty()) {
      Fail(WadErrorKind::kBadRecipe, name + ": output given by " + *outputFrom_ + " already");
    }
    // Still runs after an output clash above; this does no harm, as Fail keeps the first message.
    TakeOptions(reading.file->options, name, folder);
    for (ImportLine& import : ImportsOf(*reading.file, folder))
      recipe_.imports.push_back(std::move(import));
  }

  void TakeOptions(const SlotFileOptions& given, const std::string& name,
                   const std::string& folder) {
    const PackOptions options = OptionsOf(given, folder, namer_);
    PackOptions& taken = fileOptions_.options;
    if (options.iwad && !fileOptions_.iwadFrom) {
      fileOptions_.iwadFrom = name;
      taken.iwad = options.iwad;
    } else if (options.iwad && request_.iwad.empty()) {
      Fail(WadErrorKind::kBadRecipe,
           name + ": iwad given by " + *fileOptions_.iwadFrom + " already");
    }
    // Viewed as the base type so that only the shared settings are visited; the IWAD has been
    // dealt with above.
    const PackSettings& more = options;
    VisitSettings(taken, more, [&](std::string_view key, auto& held, const auto& given) {
      if constexpr (kIsFlag<std::decay_t<decltype(held)>>) {
        // A file that leaves the flag false cannot undo an earlier file's true.
        held = held || given;
      } else if (!given.empty()) {
        // try_emplace leaves an existing entry alone, so `from` names the first file to give the
        // key. If a.txt and b.txt give different values, a.txt's is kept and b.txt fails, unless
        // the request sets that key, as Finish then overwrites it.
        const auto [from, first] = fileOptions_.valueFrom.try_emplace(std::string(key), name);
        if (first) {
          held = given;
        } else if (given != held && !SettingGiven(request_.settings, key)) {
          Fail(WadErrorKind::kBadRecipe,
               name + ": " + std::string(key) + " given by " + from->second + " already");
        }
      }
    });
  }

  // `where` is kept for the message about a later duplicate: E1M1 on the command line and again in
  // entry 3 of a.txt gives "a.txt:3: slot E1M1 given more than once (also the command line)".
  void Add(const SlotArgument& slot, const std::string& folder, const std::string& where) {
    if (failure_) return;
    const auto [earlier, fresh] = givenAt_.emplace(slot.target, where);
    if (!fresh) {
      Fail(WadErrorKind::kBadRecipe, where + ": slot " + slot.target.Text() +
                                         " given more than once (also " + earlier->second + ")");
      return;
    }
    recipe_.slots.push_back(
        PackSlot{slot.target, namer_(slot.file, folder), slot.source, slot.levelName});
  }

  void Finish() {
    if (!request_.output.empty()) {
      recipe_.toStandardOutput = request_.toStandardOutput;
      // For standard output the text given serves as both path and shown name, without going
      // through the namer.
      recipe_.output = request_.toStandardOutput ? NamedFile{request_.output, request_.output}
                                                 : namer_(request_.output, "");
    } else if (fileOutput_) {
      recipe_.output = *fileOutput_;
    } else {
      Fail(WadErrorKind::kBadRecipe,
           "no output file: use -o OUT or an output line in the slot file");
      return;
    }
    // A pack of lumps alone (a WAD without levels taken apart and built again) is one.
    if (recipe_.slots.empty() && recipe_.imports.empty()) {
      Fail(WadErrorKind::kBadRecipe, "no slot given: nothing to build");
      return;
    }
    PackOptions& options = recipe_.options;
    const PackOptions& files = fileOptions_.options;
    // The request's setting where it gives one, else the files'.
    PackSettings& settings = options;
    // Assigns the settings part alone; the IWAD is chosen separately below.
    settings = files;
    VisitSettings(settings, request_.settings, [](std::string_view, auto& held, const auto& given) {
      // Tests whether the request gave the setting, not its value, so a flag given as false
      // overrides a file's true.
      if (given) held = *given;
    });
    // Ending the game is the lump's to say.
    options.umapinfo = options.umapinfo || options.endAfterLast;
    if (!request_.iwad.empty()) {
      options.iwad = namer_(request_.iwad, "");
    } else {
      options.iwad = files.iwad;
    }
  }

  void Fail(WadErrorKind kind, std::string message) {
    if (!failure_) failure_ = WadFailure{kind, "", std::move(message)};
  }

  // References only: the request and the namer must outlive the Gathering, as they do within
  // GatherRecipe.
  const RecipeRequest& request_;
  const FileNamer& namer_;
  PackRecipe recipe_;
  // The first failure; about no one file, its reason is the message.
  std::optional<WadFailure> failure_;
  FileOptions fileOptions_;
  std::map<MapName, std::string> givenAt_;
  std::optional<std::string> outputFrom_;
  std::optional<NamedFile> fileOutput_;
};

}  // namespace

// Paths are compared as exact text and the output is tried first, so a path that is both output
// and source gets the output's name. An unknown path is returned unchanged.
std::string PackRecipe::Shown(const std::string& path) const {
  if (path == output.path) return output.shown;
  for (const PackSlot& slot : slots) {
    if (slot.file.path == path) return slot.file.shown;
  }
  if (options.iwad && options.iwad->path == path) return options.iwad->shown;
  return path;
}

std::vector<std::string> PackRecipe::Dependencies() const {
  std::vector<std::string> files;
  // Shared by all three loops, so a file named both as a source and as an import is listed once,
  // at its first place.
  std::set<std::string> seen;
  for (const PackSlot& slot : slots) {
    if (seen.insert(slot.file.path).second) files.push_back(slot.file.path);
  }
  for (const std::string& name : slotFiles) {
    if (seen.insert(name).second) files.push_back(name);
  }
  for (const ImportLine& import : imports) {
    if (import.kind == ImportKind::kTexture) continue;  // names a patch, not a file
    if (seen.insert(import.value).second) files.push_back(import.value);
  }
  return files;
}

// Returns the first problem found, so a recipe with several reports them one at a time.
std::optional<std::string> RecipeProblem(const PackRecipe& recipe) {
  const PackOptions& options = recipe.options;
  if (options.renameClashes && !options.withResources) {
    return "renaming clashes goes with carrying resources (--with-resources, or resources = yes "
           "in a slot file)";
  }
  if (options.strict && !options.iwad) {
    return "a strict build needs the IWAD (--iwad IWAD, or iwad = FILE in a slot file)";
  }
  if (options.umapinfo) {
    // Holds at most true and false: E1M1 with MAP01 gives size 2 and is refused, while a pack
    // without slots gives 0 and passes.
    std::set<bool> games;
    for (const PackSlot& slot : recipe.slots) games.insert(slot.target.IsEpisodic());
    if (games.size() == 2) return "--umapinfo needs the slots of one game: ExMy or MAPxx, not both";
  }
  return std::nullopt;
}

PackOptions OptionsOf(const SlotFileOptions& options, const std::string& folder,
                      const FileNamer& namer) {
  PackOptions pack;
  PackSettings& settings = pack;
  settings = Taken(options);
  if (options.iwad) pack.iwad = namer(*options.iwad, folder);
  return pack;
}

std::vector<ImportLine> ImportsOf(const SlotFile& file, const std::string& folder) {
  std::vector<ImportLine> imports = file.imports;
  for (ImportLine& import : imports) {
    // With folder "maps", "sky.png" is joined to it, while "/art/sky.png" and a texture line's
    // value stay as written.
    if (import.kind != ImportKind::kTexture && !import.value.starts_with('/') && !folder.empty())
      import.value = JoinPath(folder, import.value);
  }
  return imports;
}

RecipeOutcome GatherRecipe(const RecipeRequest& request, const FileNamer& namer) {
  return Gathering(request, namer).Run();
}

}  // namespace cairnmill::pack

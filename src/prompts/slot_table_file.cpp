#include "prompts/slot_table_file.h"

#include "platform/dos_names.h"
#include "platform/paths.h"
#include "platform/text_files.h"
#include "platform/wad_files.h"
#include "wad/pwad_writer.h"
#include "wad/wad_names.h"

namespace cairnmill {

namespace {

std::string Absolute(const std::string& folder, const std::string& name) {
  return NormalisePath(name.starts_with('/') ? name : JoinPath(folder, name));
}

// The file a slot names, found as the build finds it.
std::string CellPath(const LevelSlot& slot, const std::string& currentDirectory) {
  // A path fixed when the slot was filled wins over any lookup. Otherwise the name is tidied in a
  // copy and the slot keeps its own.
  if (!slot.realPath.empty()) return slot.realPath;
  const std::string& directory = slot.directory.empty() ? currentDirectory : slot.directory;
  return ResolveDosPath(directory, TidyWadName(slot.fileName));
}

// A path as the slot file writes it: from its folder where it lies under it.
std::string RelativeTo(const std::string& folder, const std::string& path) {
  // The closing slash keeps "/w/maps2/a.wad" from passing as a file under "/w/maps". The root
  // already ends in one, and "//" would match nothing.
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

void FillCell(SlotFileBinding& binding, const SlotArgument& slot, LevelSlotTable& slots) {
  const std::string path = Absolute(binding.folder, slot.file);
  // A slash at index 0 means the file lies in the root. Its directory is then "/", since an empty
  // one stands for the current directory.
  const size_t slash = path.rfind('/');
  // MAPxx as episode 0 and its number, as the map prompts give it.
  const MapName& source = slot.source;
  LevelSlot& cell = slots.At(slot.target);
  // The file is the one the slot file names, as cairnmill-build reads it: no DOS lookup.
  cell = LevelSlot{path.substr(slash + 1), static_cast<int16_t>(source.Episode()),
                   static_cast<int16_t>(source.Mission()), slash == 0 ? "/" : path.substr(0, slash),
                   path};
  binding.cells.emplace(slot.target, slot);
  binding.cellPaths.emplace(slot.target, CellPath(cell, binding.folder));
}

SlotArgument CellSlot(const SlotFileBinding& binding, const MapName& target, const LevelSlot& cell,
                      const std::string& currentDirectory) {
  const std::string path = CellPath(cell, currentDirectory);
  const auto loaded = binding.cells.find(target);
  // The level and the resolved path must both match; the file's own spelling may be relative, so
  // it is not what is compared. at() finds its key because FillCell adds to both maps together.
  if (loaded != binding.cells.end() && loaded->second.source == cell.Source() &&
      binding.cellPaths.at(target) == path) {
    return loaded->second;
  }
  // A changed slot loses its level name, which was given for what the slot held before.
  return SlotArgument{target, RelativeTo(binding.folder, path), cell.Source(), std::nullopt};
}

}  // namespace

SlotTableLoading LoadSlotTable(const std::string& path, const std::string& workingDirectory,
                               LevelSlotTable& slots, std::string& outputWadName) {
  SlotFileBinding binding;
  binding.path = Absolute(workingDirectory, path);
  binding.folder = FolderOf(binding.path);
  std::string text;
  try {
    text = ReadTextFile(binding.path);
  } catch (const ReadError& error) {
    return {std::nullopt, path + ": cannot read: " + error.what()};
  }
  SlotFileReading reading = ParseSlotFile(text, path);
  if (!reading.file) return {std::nullopt, reading.error->Text()};
  binding.file = std::move(*reading.file);
  for (const SlotArgument& slot : binding.file.slots) FillCell(binding, slot, slots);
  if (binding.file.output) outputWadName = *binding.file.output;
  return {std::move(binding), std::nullopt};
}

Game GameOf(const SlotFileBinding& binding) {
  if (const std::optional<std::string>& iwad = binding.file.options.iwad) {
    if (const std::optional<Game> game = GameOfLevels(Absolute(binding.folder, *iwad)))
      return *game;
  }
  return MostSlotsGame(binding.file);
}

Game MostSlotsGame(const SlotFile& file) {
  int doom2 = 0;
  // Three ExMy and two MAPxx slots give -1, hence Doom; so does the 0 of a file without slots.
  for (const SlotArgument& slot : file.slots) doom2 += slot.target.IsEpisodic() ? -1 : 1;
  return doom2 > 0 ? Game::kDoom2 : Game::kDoom;
}

// Tidying here lets a name as the file writes it and the same name tidied by the build lead to one
// path, which SaveSlotTable relies on when it compares them.
std::string SlotFileOutputPath(const SlotFileBinding& binding, const std::string& outputWadName) {
  // As cairnmill-build names it from the slot file: the path itself, no DOS lookup.
  return Absolute(binding.folder, TidyWadName(outputWadName));
}

pack::PackRecipe PackRecipeOf(const SlotFileBinding& binding, const LevelSlotTable& slots,
                              const std::string& outputWadName,
                              const std::string& currentDirectory) {
  pack::PackRecipe recipe;
  recipe.output = {SlotFileOutputPath(binding, outputWadName), outputWadName};
  recipe.slotFiles = {binding.path};
  for (const MapName& target : slots.UsedTargets()) {
    const LevelSlot& cell = slots.At(target);
    // Gives the name to show and the level name; the path to read comes from CellPath.
    const SlotArgument written = CellSlot(binding, target, cell, currentDirectory);
    recipe.slots.push_back({target,
                            {CellPath(cell, currentDirectory), written.file},
                            written.source,
                            written.levelName});
  }
  // The IWAD as cairnmill-build names it from the slot file's folder: no DOS lookup.
  recipe.options = pack::OptionsOf(binding.file.options, binding.folder,
                                   [](const std::string& given, const std::string& folder) {
                                     return pack::NamedFile{Absolute(folder, given), given};
                                   });
  recipe.imports = pack::ImportsOf(binding.file, binding.folder);
  recipe.missingLevelFails = false;
  return recipe;
}

void SaveSlotTable(const SlotFileBinding& binding, const LevelSlotTable& slots,
                   const std::string& outputWadName, const std::string& currentDirectory) {
  std::vector<SlotArgument> wanted;
  for (const MapName& target : slots.UsedTargets())
    wanted.push_back(CellSlot(binding, target, slots.At(target), currentDirectory));
  // The output line stays as written while it names the same file.
  std::optional<std::string> output = binding.file.output;
  if (!outputWadName.empty() && (!output || SlotFileOutputPath(binding, outputWadName) !=
                                                SlotFileOutputPath(binding, *output))) {
    output = TidyWadName(outputWadName);
  }
  const std::string text = SlotFileText(binding.file, wanted, output);
  // A file that would come back byte for byte is left as it is, its time too: a make rule
  // that names it sees nothing new.
  try {
    if (ReadTextFile(binding.path) == text) return;
  } catch (const ReadError&) {
  }
  ReplaceTextFile(binding.path, text);
}

}  // namespace cairnmill

#include "prompts/slot_table_file.h"

#include "platform/dos_names.h"
#include "platform/paths.h"
#include "platform/text_files.h"
#include "platform/wad_files.h"
#include "wad/pwad_writer.h"
#include "wad/wad_names.h"

namespace cairnmill {

namespace {

// A target and source the prompts could have given: E1-E3, M1-M9.
bool CellShows(const MapName& level) {
  return level.IsEpisodic() && level.Episode() <= LevelSlotTable::kEpisodes;
}

std::string Absolute(const std::string& folder, const std::string& name) {
  return NormalisePath(name.starts_with('/') ? name : JoinPath(folder, name));
}

// The file a cell names, found as the build finds it.
std::string CellPath(const LevelSlot& slot, const std::string& currentDirectory) {
  if (!slot.realPath.empty()) return slot.realPath;
  const std::string& directory = slot.directory.empty() ? currentDirectory : slot.directory;
  return ResolveDosPath(directory, TidyWadName(slot.fileName));
}

// A path as the slot file writes it: from its folder where it lies under it.
std::string RelativeTo(const std::string& folder, const std::string& path) {
  const std::string prefix = folder == "/" ? folder : folder + "/";
  return path.starts_with(prefix) ? path.substr(prefix.size()) : path;
}

void FillCell(SlotFileBinding& binding, const SlotArgument& slot, LevelSlotTable& slots) {
  const std::string path = Absolute(binding.folder, slot.file);
  const size_t slash = path.rfind('/');
  LevelSlot& cell = slots.At(slot.target.Episode(), slot.target.Mission());
  // The file is the one the slot file names, as cairnmill-build reads it: no DOS lookup.
  cell = LevelSlot{path.substr(slash + 1), static_cast<int16_t>(slot.source.Episode()),
                   static_cast<int16_t>(slot.source.Mission()),
                   slash == 0 ? "/" : path.substr(0, slash), path};
  binding.cells.emplace(slot.target, slot);
  binding.cellPaths.emplace(slot.target, CellPath(cell, binding.folder));
}

std::optional<SlotArgument> CellSlot(const SlotFileBinding& binding, const MapName& target,
                                     const LevelSlot& cell, const std::string& currentDirectory) {
  if (!cell.Used()) return std::nullopt;
  const std::string path = CellPath(cell, currentDirectory);
  const MapName source =
      MapName::Episodic(cell.sourceEpisode, cell.sourceMission).value_or(MapName());
  const auto loaded = binding.cells.find(target);
  if (loaded != binding.cells.end() && loaded->second.source == source &&
      binding.cellPaths.at(target) == path) {
    return loaded->second;
  }
  return SlotArgument{target, RelativeTo(binding.folder, path), source, std::nullopt};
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
  if (!reading.file) return {std::nullopt, reading.error.Text()};
  binding.file = std::move(*reading.file);
  for (const SlotArgument& slot : binding.file.slots) {
    if (CellShows(slot.target) && CellShows(slot.source)) {
      FillCell(binding, slot, slots);
    } else {
      binding.kept.push_back(slot);
    }
  }
  if (const std::optional<std::string>& output = binding.file.output) {
    const std::string absolute = Absolute(binding.folder, *output);
    outputWadName = binding.folder == NormalisePath(workingDirectory) ? *output : absolute;
    binding.outputPath = ResolveDosPath(workingDirectory, TidyWadName(outputWadName));
  }
  return {std::move(binding), ""};
}

void SaveSlotTable(const SlotFileBinding& binding, const LevelSlotTable& slots,
                   const std::string& outputWadName, const std::string& currentDirectory) {
  std::vector<SlotArgument> wanted = binding.kept;
  for (const MapName& target : EpisodicSlots()) {
    const LevelSlot& cell = slots.At(target.Episode(), target.Mission());
    if (auto slot = CellSlot(binding, target, cell, currentDirectory)) wanted.push_back(*slot);
  }
  std::optional<std::string> output = binding.file.output;
  if (!outputWadName.empty()) {
    const std::string path = ResolveDosPath(currentDirectory, TidyWadName(outputWadName));
    if (path != binding.outputPath) output = RelativeTo(binding.folder, path);
  }
  ReplaceTextFile(binding.path, SlotFileText(binding.file, wanted, output));
}

}  // namespace cairnmill

/*
 * Folds the command line's slots and then each slot file, in the order given, into one
 * BuildInputs, and derives from it the names for messages, the dependency list and the writer's
 * plan. GatherInputs runs one Gathering, whose steps share a failure record: the first message
 * stored stops the later steps and is returned in place of the inputs. A target may be given once
 * across the command line and the slot files together, and an output on the command line wins over
 * a slot file's.
 */
#include "cli/build_inputs.h"

#include <algorithm>
#include <set>

#include "platform/paths.h"
#include "platform/text_files.h"
#include "platform/wad_files.h"
#include "wad/slot_file.h"

namespace cairnmill::cli {

namespace {

constexpr int kReadFailed = 1;
constexpr int kUsageError = 2;

// Keeps references to the command line and the naming, so both must outlive it. Run moves the
// gathered inputs out, so an object serves for one call.
class Gathering {
 public:
  Gathering(const CommandLine& line, const FileNaming& naming) : line_(line), naming_(naming) {}

  InputsOutcome Run() {
    for (const SlotArgument& slot : line_.slots) Add(slot, "", "the command line");
    for (const std::string& name : line_.automation.slotFiles) {
      if (!failure_.message.empty()) break;
      ReadSlotFile(name);
    }
    if (failure_.message.empty()) Finish();
    if (!failure_.message.empty()) return failure_;
    // Targets are unique by now, so this order depends on the targets alone and not on how the
    // arguments were arranged.
    std::sort(inputs_.slots.begin(), inputs_.slots.end(),
              [](const BuildSlot& a, const BuildSlot& b) { return a.target < b.target; });
    return InputsOutcome{std::move(inputs_), 0, ""};
  }

 private:
  void ReadSlotFile(const std::string& name) {
    inputs_.slotFiles.push_back(name);
    std::string text;
    try {
      text = ReadTextFile(name);
    } catch (const ReadError& error) {
      Fail(kReadFailed, name + ": cannot read: " + error.what());
      return;
    }
    const SlotFileReading reading = ParseSlotFile(text, name);
    if (!reading.file) {
      Fail(kUsageError, reading.error.Text());
      return;
    }
    const std::string folder = FolderOf(name);
    int number = 0;
    for (const SlotFileLine& fileLine : reading.file->lines) {
      // Counted for entries without a slot too, so the number in a message stays the entry's
      // position in the file.
      ++number;
      if (fileLine.slot) Add(*fileLine.slot, folder, name + ":" + std::to_string(number));
    }
    for (media::ImportLine import : reading.file->imports) {
      // A texture's value is not treated as a file name and stays as written, as does an absolute
      // path. Otherwise "a.lmp" in "packs/my.txt" becomes "packs/a.lmp", whatever the working
      // directory.
      if (import.kind != media::ImportKind::kTexture && !import.value.starts_with('/') &&
          !folder.empty())
        import.value = JoinPath(folder, import.value);
      inputs_.imports.push_back(std::move(import));
    }
    // The first output line is kept. A second one is an error only without -o, because with -o
    // neither of them is used.
    if (reading.file->output && !outputFrom_) {
      outputFrom_ = name;
      fileOutput_ = NameFile(naming_, *reading.file->output, folder);
    } else if (reading.file->output && line_.output.empty()) {
      Fail(kUsageError, name + ": output given by " + *outputFrom_ + " already");
    }
  }

  void Add(const SlotArgument& slot, const std::string& folder, const std::string& where) {
    if (!failure_.message.empty()) return;
    // On a duplicate, emplace leaves the first entry alone, so the message can name both places.
    const auto [earlier, fresh] = givenAt_.emplace(slot.target, where);
    if (!fresh) {
      Fail(kUsageError, where + ": slot " + slot.target.Text() + " given more than once (also " +
                            earlier->second + ")");
      return;
    }
    inputs_.slots.push_back(
        BuildSlot{slot.target, NameFile(naming_, slot.file, folder), slot.source, slot.levelName});
  }

  void Finish() {
    if (!line_.output.empty()) {
      inputs_.toStandardOutput = line_.output == kStandardOutputName;
      inputs_.output = inputs_.toStandardOutput ? NamedFile{line_.output, line_.output}
                                                : NameFile(naming_, line_.output);
    } else if (fileOutput_) {
      inputs_.output = *fileOutput_;
    } else {
      Fail(kUsageError, "no output file: use -o OUT or an output line in the slot file");
      return;
    }
    if (inputs_.slots.empty()) Fail(kUsageError, "no slot given: nothing to build");
  }

  // An empty message means no failure, so callers must pass some text; later failures never
  // replace the first.
  void Fail(int status, std::string message) {
    if (failure_.message.empty())
      failure_ = InputsOutcome{std::nullopt, status, std::move(message)};
  }

  const CommandLine& line_;
  const FileNaming& naming_;
  BuildInputs inputs_;
  InputsOutcome failure_;
  std::map<MapName, std::string> givenAt_;
  std::optional<std::string> outputFrom_;
  std::optional<NamedFile> fileOutput_;
};

}  // namespace

std::string BuildInputs::Shown(const std::string& path) const {
  if (path == output.path) return output.shown;
  for (const BuildSlot& slot : slots) {
    if (slot.file.path == path) return slot.file.shown;
  }
  return path;
}

std::map<std::string, std::string> BuildInputs::ShownNames() const {
  std::map<std::string, std::string> names{{output.path, output.shown}};
  // As in Shown, the output's name wins and then the first slot's, since emplace keeps an existing
  // entry.
  for (const BuildSlot& slot : slots) names.emplace(slot.file.path, slot.file.shown);
  return names;
}

std::vector<std::string> BuildInputs::Dependencies() const {
  std::vector<std::string> files;
  std::set<std::string> seen;
  for (const BuildSlot& slot : slots) {
    // One set serves slots, slot files and imports, so a path named in two roles is listed once,
    // at its first place.
    if (seen.insert(slot.file.path).second) files.push_back(slot.file.path);
  }
  for (const std::string& name : slotFiles) {
    if (seen.insert(name).second) files.push_back(name);
  }
  for (const media::ImportLine& import : imports) {
    if (import.kind == media::ImportKind::kTexture) continue;
    if (seen.insert(import.value).second) files.push_back(import.value);
  }
  return files;
}

InputsOutcome GatherInputs(const CommandLine& line, const FileNaming& naming) {
  return Gathering(line, naming).Run();
}

std::map<MapName, LevelRequest> RequestsOf(const BuildInputs& inputs) {
  std::map<MapName, LevelRequest> requests;
  for (const BuildSlot& slot : inputs.slots) {
    requests.emplace(slot.target, LevelRequest{slot.file.path, slot.source});
  }
  return requests;
}

BuildPlan PlanOf(const BuildInputs& inputs) {
  BuildPlan plan;
  const std::map<MapName, LevelRequest> requests = RequestsOf(inputs);
  for (const BuildSlot& slot : inputs.slots) plan.targets.push_back(slot.target);
  // The map is captured by copy, so the plan stays usable after the inputs are gone. A target
  // outside plan.targets makes at() throw.
  plan.requests = [requests](const MapName& target) -> std::optional<LevelRequest> {
    return requests.at(target);
  };
  plan.missingLevelFails = true;
  return plan;
}

}  // namespace cairnmill::cli

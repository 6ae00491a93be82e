#include "wad/pack/output_checks.h"

#include <set>
#include <vector>

#include "platform/paths.h"
#include "platform/safe_text.h"
#include "platform/wad_files.h"

namespace cairnmill::pack {

namespace {

// An input of the build by where it leads, and what the user called it.
struct Input {
  std::string place;
  std::string what;  // "the source a.wad"
};

std::vector<Input> InputsOf(const PackRecipe& recipe) {
  std::vector<Input> found;
  // A path named again (a source of many slots) leads where it led the first time, and
  // only the first input at a place is ever named: each path is looked up once.
  std::set<std::string> seen;
  const auto add = [&found, &seen](const std::string& path, const std::string& what) {
    if (!seen.insert(path).second) return;
    if (std::string place = FilePlace(path); !place.empty()) found.push_back({place, what});
  };
  for (const PackSlot& slot : recipe.slots)
    add(slot.file.path, "the source " + QuotedName(slot.file.shown));
  for (const std::string& file : recipe.slotFiles) add(file, "the slot file " + QuotedName(file));
  if (const auto& iwad = recipe.options.iwad)
    add(iwad->path, "the IWAD " + QuotedName(iwad->shown));
  return found;
}

// The output's own file: a link is followed as the writer follows it.
std::string OutputPlace(const std::string& path) {
  try {
    return FilePlace(ResolveOutputPath(path));
  } catch (const WriteError&) {
    return FilePlace(path);  // the writer refuses it, with its reason
  }
}

std::optional<std::string> ClashWith(const std::vector<Input>& inputs, const std::string& place) {
  if (place.empty()) return std::nullopt;
  for (const Input& input : inputs) {
    if (input.place == place) return input.what;
  }
  return std::nullopt;
}

// Whether an earlier make rule is what is at `path`: nothing, an empty file, or text whose
// first line names a target. Anything else (a WAD, a source file of a program) is kept.
bool HoldsAMakeRule(const std::string& path) {
  const std::optional<ExistingFile> existing = InspectExistingFile(path);
  if (!existing || !existing->regular || existing->empty) return true;
  std::string text(4096, '\0');
  try {
    const SourceFile file(path);
    text.resize(file.ReadAt(0, {reinterpret_cast<uint8_t*>(text.data()), text.size()}));
  } catch (const ReadError&) {
    return true;  // the write says why it cannot replace it
  }
  const std::string first = text.substr(0, text.find('\n'));
  return text.find('\0') == std::string::npos && first.find(':') != std::string::npos;
}

}  // namespace

std::optional<WadFailure> CheckOutputs(const PackRecipe& recipe, const OutputsWritten& written) {
  if (recipe.toStandardOutput) return std::nullopt;
  const std::vector<Input> read = InputsOf(recipe);
  const std::string shown = QuotedName(recipe.output.shown);
  const std::string outputPlace = OutputPlace(recipe.output.path);
  if (auto input = ClashWith(read, outputPlace)) {
    return WadFailure{WadErrorKind::kBadRecipe, "",
                      shown + ": the output may not replace " + *input};
  }
  const std::string& rule = written.makeRule;
  if (!rule.empty()) {
    const std::string rulePlace = OutputPlace(rule);
    if (auto input = ClashWith(read, rulePlace)) {
      return WadFailure{WadErrorKind::kBadRecipe, "",
                        QuotedName(rule) + ": the make rule may not replace " + *input};
    }
    if (!rulePlace.empty() && rulePlace == outputPlace) {
      return WadFailure{WadErrorKind::kBadRecipe, "",
                        QuotedName(rule) + ": the make rule may not replace the output " + shown};
    }
  }
  if (written.replaceForeign) return std::nullopt;
  try {
    CheckNotForeign(recipe.output.path);
  } catch (const WriteError& error) {
    return WadFailure{WadErrorKind::kCantWrite, "", shown + ": " + error.what()};
  }
  if (!rule.empty() && !HoldsAMakeRule(rule)) {
    return WadFailure{WadErrorKind::kCantWrite, "",
                      QuotedName(rule) + ": is not a make rule; it is not replaced"};
  }
  return std::nullopt;
}

}  // namespace cairnmill::pack

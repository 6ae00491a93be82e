#include "wad/import_lines.h"

#include <array>
#include <utility>

#include "platform/text.h"
#include "wad/map_name.h"

namespace cairnmill {

namespace {

constexpr std::string_view kBlanks = " \t";
constexpr size_t kNameLength = 8;

constexpr std::array<std::pair<ImportKind, std::string_view>, 5> kWords = {{
    {ImportKind::kLump, "lump"},
    {ImportKind::kFlat, "flat"},
    {ImportKind::kPatch, "patch"},
    {ImportKind::kTexture, "texture"},
    {ImportKind::kSky, "sky"},
}};

std::string_view Trimmed(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(kBlanks) - start + 1);
}

// What is wrong with a lump or texture name, or "".
std::string NameProblem(std::string_view name) {
  if (name.empty()) return "no name";
  if (name.size() > kNameLength) return "the name " + std::string(name) + " is longer than 8";
  for (const char c : name) {
    if (c <= ' ' || c > '~' || c == '=')
      return "the name " + std::string(name) + " has a '" + std::string(1, c) + "'";
  }
  return "";
}

ImportLineReading Wrong(std::string message) {
  return {true, std::nullopt, std::move(message)};
}

// NAME and VALUE of a line's words after its kind.
ImportLineReading Read(ImportKind kind, std::string_view name, std::string_view value,
                       std::string where) {
  name = Trimmed(name);
  value = Trimmed(value);
  const std::string word = ImportWord(kind);
  if (kind == ImportKind::kSky) {
    if (!MapName::Parse(name))
      return Wrong("sky needs a slot (ExMy or MAPxx), not '" + std::string(name) + "'");
  } else if (const std::string problem = NameProblem(name); !problem.empty()) {
    return Wrong(word + ": " + problem);
  }
  if (value.empty()) {
    return Wrong(word + " " + std::string(name) +
                 (kind == ImportKind::kTexture ? " needs a patch" : " needs a file"));
  }
  std::string shownValue(value);
  if (kind == ImportKind::kTexture) {
    if (const std::string problem = NameProblem(value); !problem.empty())
      return Wrong("texture " + std::string(name) + ": patch: " + problem);
    shownValue = UpperCased(value);
  }
  return {true, ImportLine{kind, UpperCased(name), shownValue, std::move(where)}, ""};
}

}  // namespace

const char* ImportWord(ImportKind kind) {
  for (const auto& [each, word] : kWords) {
    if (each == kind) return word.data();
  }
  return "";
}

ImportLineReading ParseImportLine(std::string_view content, std::string where) {
  for (const auto& [kind, word] : kWords) {
    if (!content.starts_with(word) || content.size() == word.size()) continue;
    if (kBlanks.find(content[word.size()]) == std::string_view::npos) continue;
    const std::string_view rest = content.substr(word.size());
    const size_t equals = rest.find('=');
    if (equals == std::string_view::npos) {
      return Wrong(std::string(word) + " line without '=': expected " + std::string(word) +
                   (kind == ImportKind::kTexture ? " NAME = PATCH" : " NAME = FILE"));
    }
    return Read(kind, rest.substr(0, equals), rest.substr(equals + 1), std::move(where));
  }
  return {};
}

ImportLineReading ParseImportOption(std::string_view option, std::string_view value) {
  for (const auto& [kind, word] : kWords) {
    if (option.substr(0, 2) != "--" || option.substr(2) != word) continue;
    const size_t equals = value.find('=');
    if (equals == std::string_view::npos) {
      return Wrong(std::string(option) +
                   " needs NAME=" + (kind == ImportKind::kTexture ? "PATCH" : "FILE"));
    }
    return Read(kind, value.substr(0, equals), value.substr(equals + 1), std::string(option));
  }
  return {};
}

std::string ImportText(const ImportLine& line) {
  return std::string(ImportWord(line.kind)) + " " + line.name + " = " + line.value;
}

std::string SkyName(std::string_view slot) {
  return "SKY" + UpperCased(slot);
}

}  // namespace cairnmill

#include "wad/import_lines.h"

#include <array>
#include <cctype>
#include <utility>

#include "platform/safe_text.h"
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

// Where a name in quotes at the start of `text` (after blanks) ends, so that an "=" in
// it is no separator; 0 when the text starts with no quote.
size_t QuotedEnd(std::string_view text) {
  const size_t start = text.find_first_not_of(kBlanks);
  if (start == std::string_view::npos || text[start] != '"') return 0;
  for (size_t i = start + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return 0;
}

ImportLineReading Wrong(std::string message) {
  return {true, std::nullopt, std::move(message)};
}

// A quoted name's bytes: `\"`, `\\` and `\xHH` stand for a quote, a backslash and any
// byte; nothing when the quotes do not close where the text ends, or an escape is wrong.
std::optional<std::string> Unquoted(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string name;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      name += c;
      continue;
    }
    if (i + 2 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      name += text[++i];
    } else if (i + 4 < text.size() && text[i + 1] == 'x' && std::isxdigit(uint8_t(text[i + 2])) &&
               std::isxdigit(uint8_t(text[i + 3]))) {
      name += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      i += 3;
    } else {
      return std::nullopt;
    }
  }
  return name;
}

// What is wrong with a quoted name's bytes, or "".
std::string QuotedNameProblem(std::string_view name) {
  if (name.empty()) return "no name";
  if (name.size() > kNameLength) return "the name " + QuotedImportName(name) + " is longer than 8";
  if (name.find('\0') != std::string_view::npos)
    return "the name " + QuotedImportName(name) + " holds a zero byte";
  return "";
}

// Whether a name reads back as it is without quotes: upper case, and no blank, quote or
// "=" in it.
bool PlainName(std::string_view name) {
  return !name.empty() && NameProblem(name).empty() && name.front() != '"' &&
         UpperCased(name) == name;
}

// NAME and VALUE of a line's words after its kind. A quoted NAME is taken as it is
// (lower case and blanks kept); a plain one in upper case.
ImportLineReading Read(ImportKind kind, std::string_view name, std::string_view value,
                       std::string where) {
  name = Trimmed(name);
  value = Trimmed(value);
  const std::string word = ImportWord(kind);
  std::string taken;
  if (name.starts_with('"') && kind != ImportKind::kSky) {
    const std::optional<std::string> unquoted = Unquoted(name);
    if (!unquoted) {
      return Wrong(word + ": " + SafeText(name) +
                   " is no quoted name (its escapes are \\\", \\\\ and \\xHH)");
    }
    if (const std::string problem = QuotedNameProblem(*unquoted); !problem.empty())
      return Wrong(word + ": " + problem);
    taken = *unquoted;
  } else if (kind == ImportKind::kSky) {
    if (!MapName::Parse(name))
      return Wrong("sky needs a slot (ExMy or MAPxx), not '" + std::string(name) + "'");
    taken = UpperCased(name);
  } else if (const std::string problem = NameProblem(name); !problem.empty()) {
    return Wrong(word + ": " + problem);
  } else {
    taken = UpperCased(name);
  }
  if (value.empty()) {
    return Wrong(word + " " + QuotedImportName(taken) +
                 (kind == ImportKind::kTexture ? " needs a patch" : " needs a file"));
  }
  std::string shownValue(value);
  if (kind == ImportKind::kTexture) {
    if (const std::string problem = NameProblem(value); !problem.empty())
      return Wrong("texture " + QuotedImportName(taken) + ": patch: " + problem);
    shownValue = UpperCased(value);
  }
  return {true, ImportLine{kind, std::move(taken), shownValue, std::move(where)}, ""};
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
    const size_t equals = rest.find('=', QuotedEnd(rest));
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
    const size_t equals = value.find('=', QuotedEnd(value));
    if (equals == std::string_view::npos) {
      return Wrong(std::string(option) +
                   " needs NAME=" + (kind == ImportKind::kTexture ? "PATCH" : "FILE"));
    }
    return Read(kind, value.substr(0, equals), value.substr(equals + 1), std::string(option));
  }
  return {};
}

std::string QuotedImportName(std::string_view name) {
  if (PlainName(name)) return std::string(name);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : name) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < ' ' || byte > '~') {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 15];
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string ImportText(const ImportLine& line) {
  return std::string(ImportWord(line.kind)) + " " + QuotedImportName(line.name) + " = " +
         line.value;
}

std::string SkyName(std::string_view slot) {
  return "SKY" + UpperCased(slot);
}

}  // namespace cairnmill

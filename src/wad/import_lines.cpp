/*
 * Turns one recipe line, or one command line option with its value, into an ImportLine, and turns
 * an ImportLine back into text. ParseImportLine and ParseImportOption each match the word, split
 * at the first "=" outside a leading quoted name and pass both halves to Read, which checks them
 * and fills the line. A reading that is no import comes back empty, with isImport false; one that
 * is an import holds either a line or an error. QuotedImportName is the inverse of the name
 * parsing, and both the error messages and ImportText write names through it.
 */
#include "wad/import_lines.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <tuple>
#include <utility>

#include "platform/safe_text.h"
#include "platform/text.h"
#include "wad/map_name.h"

namespace cairnmill {

namespace {

constexpr size_t kNameLength = 8;

// Each word is a view of a string literal, so its data() ends in a zero byte, which ImportWord
// relies on. No word is the start of another, so the order of the entries does not affect
// matching.
constexpr std::array<std::pair<ImportKind, std::string_view>, 6> kWords = {{
    {ImportKind::kLump, "lump"},
    {ImportKind::kFlat, "flat"},
    {ImportKind::kPatch, "patch"},
    {ImportKind::kSprite, "sprite"},
    {ImportKind::kTexture, "texture"},
    {ImportKind::kSky, "sky"},
}};

// What is wrong with a lump or texture name, or "".
std::string NameProblem(std::string_view name) {
  if (name.empty()) return "no name";
  if (name.size() > kNameLength) return "the name " + std::string(name) + " is longer than 8";
  for (const char c : name) {
    // Bytes above 127 are refused whether char is signed or not: as negative values they fall
    // under the first test, as large ones under the second.
    if (c <= ' ' || c > '~' || c == '=')
      return "the name " + std::string(name) + " has a '" + std::string(1, c) + "'";
  }
  return "";
}

// Where a name in quotes at the start of `text` (after blanks) ends, so that an "=" in
// it is no separator; 0 when the text starts with no quote.
size_t QuotedEnd(std::string_view text) {
  const size_t start = text.find_first_not_of(kSpacesAndTabs);
  if (start == std::string_view::npos || text[start] != '"') return 0;
  for (size_t i = start + 1; i < text.size(); ++i) {
    // A backslash skips the byte after it, so an escaped quote does not end the name: for "a\"b"
    // with its outer quotes the result is 6, just past the last quote.
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i + 1;
    }
  }
  return 0;
}

// Sets isImport along with the error, so a caller can tell a faulty import line from a line of
// another sort.
ImportLineReading Wrong(std::string message) {
  return {true, std::nullopt, std::move(message)};
}

// A quoted name's bytes: `\"`, `\\` and `\xHH` stand for a quote, a backslash and any
// byte; nothing when the quotes do not close where the text ends, or an escape is wrong.
std::optional<std::string> Unquoted(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string name;
  // The loop stops before the last byte, the closing quote, so any bare quote met inside means the
  // name ended too early.
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') return std::nullopt;
    if (c != '\\') {
      name += c;
      continue;
    }
    // The bounds keep an escape from using up the closing quote: in "a\" the backslash has only
    // that quote after it, so the text is refused.
    if (i + 2 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) {
      name += text[++i];
    } else if (i + 4 < text.size() && text[i + 1] == 'x' && std::isxdigit(uint8_t(text[i + 2])) &&
               std::isxdigit(uint8_t(text[i + 3]))) {
      // Both digits were checked, so stoi cannot throw. The skip of 3 here and the loop's own step
      // pass the four bytes of the escape.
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
  // Names are compared and stored up to their first zero byte in an eight-byte field, so a zero
  // inside one would cut it short.
  if (name.find('\0') != std::string_view::npos)
    return "the name " + QuotedImportName(name) + " holds a zero byte";
  return "";
}

// Whether a name reads back as it is without quotes: upper case, and no blank, quote or
// "=" in it.
bool PlainName(std::string_view name) {
  // Text starting with a quote must be written quoted, or reading it back would take that quote as
  // the opening one.
  return !name.empty() && NameProblem(name).empty() && name.front() != '"' &&
         UpperCased(name) == name;
}

// The largest texture side the format holds (a 16-bit field).
constexpr int kLargestTextureSide = 32767;

// An integer of the whole text within [low, high], or nothing.
std::optional<int> Integer(std::string_view text, int low, int high) {
  // Seven characters at most keep the sum below within an int (9999999 at the largest), so the
  // range test comes after it without a risk of overflow.
  if (text.empty() || text.size() > 7) return std::nullopt;
  size_t at = text.front() == '-' ? 1 : 0;
  // A lone "-" has no digits and is no number.
  if (at == text.size()) return std::nullopt;
  int value = 0;
  for (; at < text.size(); ++at) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  if (text.front() == '-') value = -value;
  if (value < low || value > high) return std::nullopt;
  return value;
}

// "WxH", each side 1 to 32767.
std::optional<std::pair<int, int>> TextureSize(std::string_view text) {
  // Splits at the first x only: "128x96" gives 128 and 96, while "128x96x2" leaves "96x2" for the
  // height, which Integer refuses.
  const size_t x = text.find_first_of("xX");
  if (x == std::string_view::npos) return std::nullopt;
  const std::optional<int> width = Integer(text.substr(0, x), 1, kLargestTextureSide);
  const std::optional<int> height = Integer(text.substr(x + 1), 1, kLargestTextureSide);
  if (!width || !height) return std::nullopt;
  return std::pair(*width, *height);
}

// "PATCH X Y, PATCH X Y, ...": the patches of a texture, or what is wrong.
std::string ReadPatches(std::string_view text, std::vector<TexturePatch>& patches) {
  // Each pass takes the item up to the next comma, so "DOOR1 0 0, DOOR2 64 0" adds two patches. A
  // trailing comma leaves an empty item with no words, which is an error. Patches read before an
  // error stay in the vector; Read drops the whole line then.
  while (true) {
    const size_t comma = text.find(',');
    const std::string_view item = TrimBlanks(text.substr(0, comma), kSpacesAndTabs);
    std::vector<std::string_view> words;
    for (size_t at = 0; at < item.size();) {
      const size_t start = item.find_first_not_of(kSpacesAndTabs, at);
      if (start == std::string_view::npos) break;
      const size_t end = std::min(item.find_first_of(kSpacesAndTabs, start), item.size());
      words.push_back(item.substr(start, end - start));
      at = end;
    }
    if (words.size() != 3) return "expected PATCH X Y, not '" + SafeText(item) + "'";
    if (const std::string problem = NameProblem(words[0]); !problem.empty())
      return "patch: " + problem;
    // Offsets may be negative, so that a patch can start left of or above the texture; the range
    // is that of a signed 16-bit field.
    const std::optional<int> x = Integer(words[1], -32768, 32767);
    const std::optional<int> y = Integer(words[2], -32768, 32767);
    if (!x || !y) return "the place of " + SafeText(words[0]) + " is no pair of numbers";
    patches.push_back(TexturePatch{UpperCased(words[0]), *x, *y});
    if (comma == std::string_view::npos) return "";
    text = text.substr(comma + 1);
  }
}

// NAME and VALUE of a line's words after its kind. A quoted NAME is taken as it is
// (lower case and blanks kept); a plain one in upper case. A texture's NAME may be
// followed by its size, and then VALUE lists its patches.
ImportLineReading Read(ImportKind kind, std::string_view name, std::string_view value,
                       std::string where) {
  name = TrimBlanks(name, kSpacesAndTabs);
  value = TrimBlanks(value, kSpacesAndTabs);
  const std::string word = ImportWord(kind);
  std::string_view size;
  if (kind == ImportKind::kTexture) {
    // Only a texture's name may have more text behind it. For BIGDOOR 128x96 the name ends at 7
    // and the rest is the size; with a quoted name the search starts past the quotes, so blanks
    // inside them do not count.
    const size_t end = name.starts_with('"') ? QuotedEnd(name) : name.find_first_of(kSpacesAndTabs);
    if (end != 0 && end != std::string_view::npos && end < name.size()) {
      size = TrimBlanks(name.substr(end), kSpacesAndTabs);
      name = name.substr(0, end);
    }
  }
  std::string taken;
  // A sky's name is a slot, never a free lump name, so quotes get no special treatment there and
  // MapName::Parse refuses them.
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
  // The name moves into the line here, so the messages below use line.name and no longer taken.
  ImportLine line{kind, std::move(taken), "", std::move(where), 0, 0, {}};
  if (!size.empty()) {
    const std::optional<std::pair<int, int>> sides = TextureSize(size);
    if (!sides) {
      return Wrong("texture " + QuotedImportName(line.name) + ": " + SafeText(size) +
                   " is no size (WxH, each 1 to 32767)");
    }
    std::tie(line.width, line.height) = *sides;
    if (const std::string problem = ReadPatches(value, line.patches); !problem.empty())
      return Wrong("texture " + QuotedImportName(line.name) + ": " + problem);
  } else if (kind == ImportKind::kTexture) {
    // Without a size the value is a single patch name, not a file, so it must pass the name rules
    // and is kept in upper case.
    if (const std::string problem = NameProblem(value); !problem.empty())
      return Wrong("texture " + QuotedImportName(line.name) + ": patch: " + problem);
    shownValue = UpperCased(value);
  }
  line.value = shownValue;
  return {true, std::move(line), std::nullopt};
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
    // The word alone is no import line; this test also makes sure there is a byte after the word
    // for the next check to read.
    if (!content.starts_with(word) || content.size() == word.size()) continue;
    // Without a blank after the word, a line such as "lumps = 3" is left for other readers.
    if (kSpacesAndTabs.find(content[word.size()]) == std::string_view::npos) continue;
    const std::string_view rest = content.substr(word.size());
    // Starting past a quoted name keeps an "=" inside it from splitting the line: "A=B" = x.png
    // splits at the second one.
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
    // The first test fails for options shorter than two characters, so substr(2) is never asked
    // for a position past the end.
    if (option.substr(0, 2) != "--" || option.substr(2) != word) continue;
    const size_t equals = value.find('=', QuotedEnd(value));
    if (equals == std::string_view::npos) {
      return Wrong(std::string(option) +
                   " needs NAME=" + (kind == ImportKind::kTexture ? "PATCH" : "FILE"));
    }
    // The option itself, such as "--lump", serves as the place that errors name.
    return Read(kind, value.substr(0, equals), value.substr(equals + 1), std::string(option));
  }
  return {};
}

std::string QuotedImportName(std::string_view name) {
  if (PlainName(name)) return std::string(name);
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "\"";
  for (const char c : name) {
    // Unsigned, so that a byte above 127 gives table indexes from 0 to 15: 0x1B becomes \x1B.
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
  const std::string start = std::string(ImportWord(line.kind)) + " " + QuotedImportName(line.name);
  // Patches are present only when the line gave a size, so their absence selects the short form,
  // for a one-patch texture as well.
  if (line.patches.empty()) return start + " = " + line.value;
  std::string text =
      start + " " + std::to_string(line.width) + "x" + std::to_string(line.height) + " =";
  for (size_t i = 0; i < line.patches.size(); ++i) {
    const TexturePatch& patch = line.patches[i];
    text += (i == 0 ? " " : ", ") + patch.patch + " " + std::to_string(patch.x) + " " +
            std::to_string(patch.y);
  }
  return text;
}

// A MAPxx slot fills the eight bytes of a lump name exactly, three for SKY and five for the slot.
std::string SkyName(std::string_view slot) {
  return "SKY" + UpperCased(slot);
}

}  // namespace cairnmill

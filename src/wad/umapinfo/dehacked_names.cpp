// The level names of a DEHACKED patch: Boom's [STRINGS] keys and the original "Text"
// replacements, which name the level by the original text they replace.
#include <cctype>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/text.h"
#include "wad/map_slot.h"
#include "wad/umapinfo/level_names.h"

namespace cairnmill::umapinfo {

namespace {

// Splits at '\n' only, so the caller must have dropped carriage returns first. Empty text gives no
// lines, and a final line break adds no empty line after it.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream stream{std::string(text)};
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

// Accepts 1 to 99 in one or two digits: "7" and "07" both give 7, while "0", "100" and "1a" give
// nothing. The length limit also keeps the sum from overflowing.
std::optional<int> SmallNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 2) return std::nullopt;
  int value = 0;
  for (const char c : digits) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  return value > 0 ? std::optional<int>(value) : std::nullopt;
}

// HUSTR_E1M1 names E1M1; HUSTR_1, PHUSTR_1 and THUSTR_1 name MAP01.
std::optional<std::string> MapOfStringKey(const std::string& key) {
  for (const char* prefix : {"HUSTR_", "PHUSTR_", "THUSTR_"}) {
    const std::string_view start(prefix);
    // The prefix must stand at the very start, so PHUSTR_1 is not taken for a HUSTR_ key.
    if (key.rfind(start, 0) != 0) continue;
    const std::string rest = key.substr(start.size());
    if (const auto map = SmallNumber(rest)) return SlotName(MapSlot{true, 0, *map});
    // Only HUSTR_ may go on to an episode and map; a PHUSTR_ or THUSTR_ key without a small number
    // names no level.
    if (std::string(prefix) != "HUSTR_") return std::nullopt;
    const auto slot = ParseMapSlot(rest);
    if (slot && !slot->doom2) return SlotName(*slot);
  }
  return std::nullopt;
}

// The original automap names start "E1M1: " (Doom) or "level 1: " (the Doom II games).
std::optional<std::string> MapOfOriginalName(std::string_view text) {
  const size_t colon = text.find(": ");
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string label = LowerCased(text.substr(0, colon));
  if (label.rfind("level ", 0) == 0) {
    // Skips the six characters of "level ", so "level 1" leaves "1" and gives MAP01.
    const auto map = SmallNumber(label.substr(6));
    if (map) return SlotName(MapSlot{true, 0, *map});
    return std::nullopt;
  }
  const auto slot = ParseMapSlot(label);
  if (slot && !slot->doom2) return SlotName(*slot);
  return std::nullopt;
}

// Expects a line already trimmed of blanks. The space that ends each word keeps a key that merely
// begins with the same letters from ending the section.
bool StartsBlock(std::string_view line) {
  static const std::vector<std::string> kBlocks{"thing ", "frame ",  "pointer ", "sound ",
                                                "ammo ",  "weapon ", "cheat ",   "misc ",
                                                "text ",  "sprite ", "patch "};
  const std::string lower = LowerCased(line);
  if (!lower.empty() && lower[0] == '[') return true;
  for (const std::string& block : kBlocks)
    if (lower.rfind(block, 0) == 0) return true;
  return false;
}

// Reads "key = value" lines from `start` until another block begins. Lines without '=' or with a
// key that names no level are passed over.
void ReadStringsSection(const std::vector<std::string>& lines, size_t start,
                        std::map<std::string, std::string>& names) {
  for (size_t i = start; i < lines.size() && !StartsBlock(TrimBlanks(lines[i], kLineBlanks)); ++i) {
    std::string line(TrimBlanks(lines[i], kLineBlanks));
    // A value ending in a backslash goes on on the next line.
    while (!line.empty() && line.back() == '\\' && i + 1 < lines.size()) {
      // Joined lines are consumed here through `i`, so they are not tested as block starts. A
      // backslash on the last line of the text stays in the value.
      line.pop_back();
      line += TrimBlanks(lines[++i], kLineBlanks);
    }
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    const auto map = MapOfStringKey(
        UpperCased(TrimBlanks(std::string_view(line).substr(0, equals), kLineBlanks)));
    // The first name for a map wins within the sections. HUSTR_1 and PHUSTR_1 both mean MAP01, so
    // whichever comes first in the patch is kept.
    if (map && !names.contains(*map))
      names[*map] =
          WithoutMapLabel(TrimBlanks(std::string_view(line).substr(equals + 1), kLineBlanks));
  }
}

// "Text OLD NEW" is followed by OLD characters of original text, then NEW of its
// replacement, counted from the start of the next line.
void ReadTextBlocks(const std::string& text, std::map<std::string, std::string>& names) {
  size_t position = 0;
  while ((position = text.find("Text ", position)) != std::string::npos) {
    // "Text " counts as a header only at the start of a line and with a line break after it;
    // elsewhere the search moves on past the word.
    const bool lineStart = position == 0 || text[position - 1] == '\n';
    const size_t lineEnd = text.find('\n', position);
    if (!lineStart || lineEnd == std::string::npos) {
      position += 5;
      continue;
    }
    size_t oldLength = 0;
    size_t newLength = 0;
    std::istringstream header(text.substr(position + 5, lineEnd - position - 5));
    position = lineEnd + 1;
    if (!(header >> oldLength >> newLength) || position + oldLength + newLength > text.size())
      continue;
    // With "Text 17 16", the 17 characters "level 1: entryway" select MAP01, and the next 16,
    // "level 1: my base", are stored as "my base". Unlike a [STRINGS] key, this overwrites a name
    // already held.
    const auto map = MapOfOriginalName(std::string_view(text).substr(position, oldLength));
    if (map)
      names[*map] =
          WithoutMapLabel(TrimBlanks(text.substr(position + oldLength, newLength), kLineBlanks));
    // Jumps over both texts even when they name no level, so that a "Text " inside them is not
    // read as a header.
    position += oldLength + newLength;
  }
}

}  // namespace

// Reads every [STRINGS] section first and the Text blocks last, so a Text replacement takes
// precedence over a string key for the same map. Carriage returns go before either pass, which
// means the character counts in Text headers are applied to text whose line breaks are one
// character long.
std::map<std::string, std::string> ReadDehackedLevelNames(std::string_view text) {
  std::string unix;
  for (const char c : text)
    if (c != '\r') unix += c;
  std::map<std::string, std::string> names;
  const std::vector<std::string> lines = Lines(unix);
  for (size_t i = 0; i < lines.size(); ++i)
    if (LowerCased(TrimBlanks(lines[i], kLineBlanks)) == "[strings]")
      ReadStringsSection(lines, i + 1, names);
  ReadTextBlocks(unix, names);
  return names;
}

}  // namespace cairnmill::umapinfo

#include "wad/umapinfo/level_names.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "wad/umapinfo/slot_rules.h"
#include "wad/umapinfo/umapinfo_scanner.h"

namespace cairnmill::umapinfo {

namespace {

bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// Old-style MAPINFO takes ";" comments; a ";" inside a quoted name stays.
std::string WithoutSemicolonComments(std::string_view text) {
  std::string kept;
  bool quoted = false;
  bool comment = false;
  for (const char c : text) {
    if (c == '\n') comment = false;
    if (comment) continue;
    if (c == '"') quoted = !quoted;
    if (c == ';' && !quoted) {
      comment = true;
      continue;
    }
    kept += c;
  }
  return kept;
}

// The top-level blocks that end the lines of the map before them.
bool EndsMapLines(const std::string& keyword) {
  static const std::vector<std::string> kKeywords{
      "map",       "defaultmap",      "adddefaultmap", "gamedefaults", "cluster",      "clusterdef",
      "episode",   "gameinfo",        "intermission",  "skill",        "automap",      "doomednums",
      "spawnnums", "conversationids", "damagetype",    "include",      "clearepisodes"};
  return std::find(kKeywords.begin(), kKeywords.end(), keyword) != kKeywords.end();
}

std::optional<std::string> CanonicalMapName(const std::string& text) {
  const auto slot = ParseMapSlot(text);
  if (!slot) return std::nullopt;
  return SlotName(*slot);
}

}  // namespace

std::map<std::string, MapInfoLevel> ReadMapInfoLevels(std::string_view text) {
  std::map<std::string, MapInfoLevel> levels;
  const std::string cleaned = WithoutSemicolonComments(text);
  Scanner scanner(cleaned);
  std::optional<std::string> current;
  int depth = 0;
  try {
    for (Token token = scanner.Next(); token.kind != Token::Kind::kEnd;) {
      if (token.text == "{" || token.text == "}") {
        depth += token.text == "{" ? 1 : -1;
      } else if (token.kind == Token::Kind::kIdentifier && depth == 0 &&
                 EndsMapLines(LowerCased(token.text))) {
        current.reset();
        if (LowerCased(token.text) == "map") {
          Token name = scanner.Next();
          if (const auto map = CanonicalMapName(name.text)) {
            current = *map;
            token = scanner.Next();
            if (token.kind == Token::Kind::kString) levels[*map].name = token.text;
            levels.try_emplace(*map);
            continue;
          }
          token = std::move(name);
          continue;
        }
      } else if (current && depth <= 1 && LowerCased(token.text) == "music") {
        token = scanner.Next();
        if (token.text == "=") token = scanner.Next();
        if (token.kind == Token::Kind::kString || token.kind == Token::Kind::kIdentifier)
          levels[*current].music = UpperCased(token.text);
        continue;
      }
      token = scanner.Next();
    }
  } catch (const SyntaxError&) {
    // An unterminated string: the lines before it still count.
  }
  return levels;
}

std::string WithoutMapLabel(std::string_view name) {
  const size_t colon = name.find(": ");
  if (colon == std::string_view::npos) return std::string(name);
  const std::string label = LowerCased(name.substr(0, colon));
  const bool hasDigit = std::any_of(label.begin(), label.end(), IsDigit);
  const bool oneWord = label.find(' ') == std::string::npos && label.size() <= 8;
  const bool levelNumber = label.rfind("level ", 0) == 0 && label.size() > 6 &&
                           std::all_of(label.begin() + 6, label.end(), IsDigit);
  if (!(hasDigit && oneWord) && !levelNumber) return std::string(name);
  return std::string(name.substr(colon + 2));
}

}  // namespace cairnmill::umapinfo

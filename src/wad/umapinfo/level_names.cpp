#include "wad/umapinfo/level_names.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "platform/text.h"
#include "wad/map_slot.h"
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

// Walks the tokens once: a `map` line at the top level opens a level, whose keys follow
// on the next lines (old style) or in braces (new style) until the next top-level block.
class MapInfoReader {
 public:
  explicit MapInfoReader(std::string_view text) : scanner_(text) {}

  std::map<std::string, MapInfoLevel> Read() {
    try {
      for (Token token = scanner_.Next(); token.kind != Token::Kind::kEnd;)
        token = Step(std::move(token));
    } catch (const SyntaxError&) {
      // An unterminated string: the lines before it still count.
    }
    return std::move(levels_);
  }

 private:
  // Handles one token; returns the next one to look at.
  Token Step(Token token) {
    const std::string word = LowerCased(token.text);
    if (token.kind == Token::Kind::kSymbol && (word == "{" || word == "}")) {
      depth_ += word == "{" ? 1 : -1;
    } else if (token.kind == Token::Kind::kIdentifier && depth_ == 0 && EndsMapLines(word)) {
      current_.reset();
      if (word == "map") return MapHeader();
    } else if (current_ && depth_ <= 1 && token.kind == Token::Kind::kIdentifier) {
      if (word == "music") return Value(levels_[*current_].music, false);
      if (word == "next") return Value(levels_[*current_].next, true);
      if (word == "secretnext") return Value(levels_[*current_].secretNext, true);
    }
    return scanner_.Next();
  }

  Token MapHeader() {
    Token name = scanner_.Next();
    const auto map = CanonicalMapName(name.text);
    if (!map) return name;
    current_ = *map;
    levels_.try_emplace(*map);
    Token title = scanner_.Next();
    if (title.kind != Token::Kind::kString) return title;
    levels_[*map].name = title.text;
    return scanner_.Next();
  }

  // `key value` or `key = value`; a level name is kept only when it is one.
  Token Value(std::string& field, bool mapName) {
    Token value = scanner_.Next();
    if (value.text == "=") value = scanner_.Next();
    if (value.kind != Token::Kind::kString && value.kind != Token::Kind::kIdentifier) return value;
    if (!mapName) field = UpperCased(value.text);
    if (const auto map = CanonicalMapName(value.text); mapName && map) field = *map;
    return scanner_.Next();
  }

  Scanner scanner_;
  std::map<std::string, MapInfoLevel> levels_;
  std::optional<std::string> current_;
  int depth_ = 0;
};

}  // namespace

std::map<std::string, MapInfoLevel> ReadMapInfoLevels(std::string_view text) {
  const std::string cleaned = WithoutSemicolonComments(text);
  return MapInfoReader(cleaned).Read();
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

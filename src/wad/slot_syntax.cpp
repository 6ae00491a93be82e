#include "wad/slot_syntax.h"

namespace cairnmill {

namespace {

// The name in a quoted suffix that runs to the end of the text; nothing when the text
// is not one quoted string.
std::optional<std::string> QuotedToEnd(std::string_view text) {
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
  std::string name;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    const bool escape =
        text[i] == '\\' && i + 2 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\');
    if (escape) {
      name += text[++i];
    } else if (text[i] == '"') {
      return std::nullopt;
    } else {
      name += text[i];
    }
  }
  return name;
}

struct NameSplit {
  std::string_view rest;
  std::optional<std::string> name;
};

// The first `:"` whose rest is one quoted string starts the name.
NameSplit SplitName(std::string_view file) {
  for (size_t at = file.find(":\""); at != std::string_view::npos; at = file.find(":\"", at + 1)) {
    if (std::optional<std::string> name = QuotedToEnd(file.substr(at + 1))) {
      return {file.substr(0, at), std::move(name)};
    }
  }
  return {file, std::nullopt};
}

}  // namespace

std::optional<SlotArgument> ParseSlot(std::string_view text) {
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::optional<MapName> target = MapName::Parse(text.substr(0, equals));
  if (!target) return std::nullopt;
  NameSplit split = SplitName(text.substr(equals + 1));
  std::string_view file = split.rest;
  MapName source = *target;
  // A file name may hold ":" itself; only a trailing ":LEVEL" names the source level.
  if (const size_t colon = file.rfind(':'); colon != std::string_view::npos) {
    if (const std::optional<MapName> level = MapName::Parse(file.substr(colon + 1))) {
      source = *level;
      file = file.substr(0, colon);
    }
  }
  return SlotArgument{*target, std::string(file), source, std::move(split.name)};
}

std::string SlotText(const SlotArgument& slot) {
  std::string text = slot.target.Text() + "=" + slot.file + ":" + slot.source.Text();
  if (!slot.levelName) return text;
  text += ":\"";
  for (const char c : *slot.levelName) {
    if (c == '"' || c == '\\') text += '\\';
    text += c;
  }
  return text + "\"";
}

}  // namespace cairnmill

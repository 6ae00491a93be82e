#include "wad/map_name.h"

#include "platform/text.h"

namespace cairnmill {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The map name that `text` spells exactly (upper case).
std::optional<MapName> Spelled(std::string_view text) {
  if (text.size() == 4 && text[0] == 'E' && text[2] == 'M' && IsDigit(text[1]) &&
      IsDigit(text[3])) {
    return MapName::Episodic(text[1] - '0', text[3] - '0');
  }
  if (text.size() == 5 && text.substr(0, 3) == "MAP" && IsDigit(text[3]) && IsDigit(text[4])) {
    return MapName::Numbered((text[3] - '0') * 10 + (text[4] - '0'));
  }
  return std::nullopt;
}

// Whether the lump's name is `text` followed by anything but a digit.
bool StartsWithName(const LumpName& lump, std::string_view text) {
  const std::string_view bytes = NameBytes(lump);
  if (bytes.substr(0, text.size()) != text) return false;
  return text.size() == bytes.size() || !IsDigit(bytes[text.size()]);
}

}  // namespace

std::optional<MapName> MapName::Episodic(int episode, int mission) {
  if (episode < 1 || episode > 9 || mission < 1 || mission > 9) return std::nullopt;
  return MapName(0, episode, mission);
}

std::optional<MapName> MapName::Numbered(int number) {
  if (number < 1 || number > 99) return std::nullopt;
  return MapName(1, 0, number);
}

std::optional<MapName> MapName::Parse(std::string_view text) {
  return Spelled(UpperCased(text));
}

bool MapName::IsEngineSpelling(std::string_view text) {
  const std::string name = UpperCased(text);
  const auto digits = [&name](size_t from, size_t to) {
    if (from >= to) return false;
    for (size_t i = from; i < to; ++i)
      if (!IsDigit(name[i])) return false;
    return true;
  };
  if (name.size() > 8) return false;
  if (name.rfind("MAP", 0) == 0) return digits(3, name.size());
  const size_t m = name.find('M', 1);
  return name[0] == 'E' && m != std::string::npos && digits(1, m) && digits(m + 1, name.size());
}

std::optional<MapName> MapName::SpelledByMarker(const LumpName& marker) {
  const std::string_view bytes = NameBytes(marker);
  // Spelled takes only the name's own spelling, so the marker starts with it: it must
  // not go on with a digit.
  for (const size_t length : {size_t{4}, size_t{5}}) {
    if (const std::optional<MapName> map = Spelled(bytes.substr(0, length));
        map && (length == bytes.size() || !IsDigit(bytes[length]))) {
      return map;
    }
  }
  return std::nullopt;
}

std::string MapName::Text() const {
  if (IsEpisodic()) return "E" + std::to_string(episode_) + "M" + std::to_string(mission_);
  return std::string("MAP") + static_cast<char>('0' + mission_ / 10) +
         static_cast<char>('0' + mission_ % 10);
}

bool MapName::NamedBy(const LumpName& marker) const {
  return StartsWithName(marker, Text());
}

bool MapName::NamesGlMarker(const LumpName& marker) const {
  // Asked of the entry after each level: most are no GL marker, and tell it at once.
  if (!NameBytes(marker).starts_with("GL_")) return false;
  return StartsWithName(marker, "GL_" + Text());
}

LumpName MapName::Marker() const {
  return MakeLumpName(Text());
}

LumpName MapName::GlMarker() const {
  return MakeLumpName("GL_" + Text());
}

}  // namespace cairnmill

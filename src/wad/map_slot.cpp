/*
 * Reads slot names in either case into a MapSlot and writes them back in one spelling. It takes
 * numbers from 1 to 999, wider than MapName, so E10M2 and MAP123 are slots here.
 */
#include "wad/map_slot.h"

#include <charconv>

#include "platform/text.h"

namespace cairnmill {

namespace {

std::optional<int> Number(std::string_view digits) {
  int value = 0;
  if (digits.empty() || digits.size() > 3) return std::nullopt;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be digits: the end check refuses "1x", and the lower bound refuses zero
  // and the minus sign from_chars accepts.
  if (error != std::errc() || end != digits.data() + digits.size() || value < 1)
    return std::nullopt;
  return value;
}

bool SameLetter(char c, char upper) {
  return UpperCased(c) == upper;
}

}  // namespace

std::optional<MapSlot> ParseMapSlot(std::string_view name) {
  if (name.size() > 3 && SameLetter(name[0], 'M') && SameLetter(name[1], 'A') &&
      SameLetter(name[2], 'P')) {
    const auto map = Number(name.substr(3));
    if (!map) return std::nullopt;
    return MapSlot{true, 0, *map};
  }
  if (name.size() < 4 || !SameLetter(name[0], 'E')) return std::nullopt;
  // The first M after the E splits the name: E10M2 gives 10 and 2. EM12 fails, since its episode
  // is empty.
  size_t m = 1;
  while (m < name.size() && !SameLetter(name[m], 'M')) ++m;
  if (m >= name.size()) return std::nullopt;
  const auto episode = Number(name.substr(1, m - 1));
  const auto map = Number(name.substr(m + 1));
  if (!episode || !map) return std::nullopt;
  return MapSlot{false, *episode, *map};
}

MapSlot SlotOf(const MapName& map) {
  return map.IsEpisodic() ? MapSlot{false, map.Episode(), map.Mission()}
                          : MapSlot{true, 0, map.Mission()};
}

std::string SlotName(const MapSlot& slot) {
  if (!slot.doom2) return "E" + std::to_string(slot.episode) + "M" + std::to_string(slot.map);
  // Pads to two digits only: 7 gives MAP07, 123 gives MAP123.
  return (slot.map < 10 ? "MAP0" : "MAP") + std::to_string(slot.map);
}

}  // namespace cairnmill

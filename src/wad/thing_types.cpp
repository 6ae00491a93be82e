#include "wad/thing_types.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/text.h"

namespace cairnmill {

namespace {

// Doom's numbers outside 1-63: weapons, ammunition, items, the barrel and monsters.
constexpr int kDoomHighNumbers[] = {2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008, 2010,
                                    2011, 2012, 2013, 2014, 2015, 2018, 2019, 2022, 2023,
                                    2024, 2025, 2026, 2028, 2035, 2045, 2046, 2047, 2048,
                                    2049, 3001, 3002, 3003, 3004, 3005, 3006};
// Boom's point pusher and puller and MBF's helper dog, which the Boom-family ports define
// for every game.
constexpr int kPortNumbers[] = {888, 5001, 5002};

bool Among(const int* begin, const int* end, int type) {
  return std::find(begin, end, type) != end;
}

}  // namespace

bool GameDefinesThing(Game game, int type) {
  // 0 is ignored by the engines (a "player 0 start" some editors write).
  if (type == 0 || (type >= 1 && type <= 63)) return true;
  // 64-89 came with Doom II: its monsters, the super shotgun, the megasphere, decorations.
  if (type >= 64 && type <= 89) return game == Game::kDoom2;
  return Among(std::begin(kDoomHighNumbers), std::end(kDoomHighNumbers), type) ||
         Among(std::begin(kPortNumbers), std::end(kPortNumbers), type);
}

std::set<int> DehackedThingNumbers(std::string_view patch) {
  // A patch is long and names few things: its lines are looked at where they lie.
  const auto startsThing = [](std::string_view line) {
    constexpr std::string_view kThing = "id #";
    return line.size() >= kThing.size() &&
           std::equal(kThing.begin(), kThing.end(), line.begin(),
                      [](char want, char c) { return want == LowerCased(c); });
  };
  std::set<int> numbers;
  for (size_t at = 0; at < patch.size();) {
    size_t end = patch.find('\n', at);
    if (end == std::string_view::npos) end = patch.size();
    std::string_view line = patch.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.front())))
      line.remove_prefix(1);
    if (!startsThing(line)) continue;
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    numbers.insert(std::atoi(std::string(line.substr(equals + 1)).c_str()));
  }
  return numbers;
}

}  // namespace cairnmill

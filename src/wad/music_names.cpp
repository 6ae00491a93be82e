/*
 * Maps level slots to music lumps and back again. The forward lookup puts the name in canonical
 * form, matches it against two fixed shapes and reads the episode 4 or Doom II table where needed.
 * The reverse search has no table of its own: it runs the forward lookup on all 68 slots and keeps
 * the matches, so a table change reaches both directions.
 */
#include "wad/music_names.h"

#include "wad/lump_bytes.h"

namespace cairnmill {

namespace {

constexpr const char* kDoom2Music[32] = {
    "RUNNIN", "STALKS", "COUNTD", "BETWEE", "DOOM",   "THE_DA", "SHAWN",  "DDTBLU",
    "IN_CIT", "DEAD",   "STLKS2", "THEDA2", "DOOM2",  "DDTBL2", "RUNNI2", "DEAD2",
    "STLKS3", "ROMERO", "SHAWN2", "MESSAG", "COUNT2", "DDTBL3", "AMPIE",  "THEDA3",
    "ADRIAN", "MESSG2", "ROMER2", "TENSE",  "SHAWN3", "OPENIN", "EVIL",   "ULTIMA"};

// Episode 4 has no tracks of its own: the engines play these, map by map.
constexpr const char* kEpisode4Music[9] = {"E3M4", "E3M2", "E3M3", "E1M5", "E2M7",
                                           "E2M4", "E2M6", "E2M5", "E1M9"};

bool Digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::string> MusicLumpFor(std::string_view mapName) {
  const std::string name = CanonicalName(mapName);
  if (name.size() == 4 && name[0] == 'E' && name[2] == 'M' && name[1] >= '1' && name[1] <= '4' &&
      name[3] >= '1' && name[3] <= '9') {
    if (name[1] == '4') return std::string("D_") + kEpisode4Music[name[3] - '1'];
    return "D_" + name;
  }
  if (name.size() == 5 && name.starts_with("MAP") && Digit(name[3]) && Digit(name[4])) {
    // MAP07 gives 0 * 10 + 7 = 7, so entry 6 and D_SHAWN; MAP00 and MAP33 to MAP99 fit the shape
    // but get no lump.
    const int map = (name[3] - '0') * 10 + (name[4] - '0');
    if (map >= 1 && map <= 32) return std::string("D_") + kDoom2Music[map - 1];
  }
  return std::nullopt;
}

std::vector<std::string> SlotsPlaying(std::string_view lump) {
  const std::string wanted = CanonicalName(lump);
  std::vector<std::string> slots;
  const auto offer = [&](std::string map) {
    if (MusicLumpFor(map) == wanted) slots.push_back(std::move(map));
  };
  for (char episode = '1'; episode <= '4'; ++episode)
    for (char map = '1'; map <= '9'; ++map) offer(std::string{'E', episode, 'M', map});
  // The zero pads numbers below 10, as the lookup takes only five-character MAP names.
  for (int map = 1; map <= 32; ++map)
    offer(std::string(map < 10 ? "MAP0" : "MAP") + std::to_string(map));
  return slots;
}

}  // namespace cairnmill

/*
 * Turns the ANIMATED and SWITCHES lumps into lists and back, and supplies built-in lists in the
 * same form, so a caller can extend those and encode the result. Parsing and encoding share the
 * record sizes and field offsets below, so a layout change must be made on both sides. An
 * animation holds just its two end names; the frames between them come from a separate lookup in
 * an ordering the caller passes in.
 */
#include "wad/resources/animations.h"

#include <algorithm>

namespace cairnmill::resources {

namespace {

// One type byte, two 9-byte names and a 4-byte speed: 1 + 9 + 9 + 4 = 23.
constexpr size_t kAnimatedRecord = 23;
// Two 9-byte names and a 2-byte episode: 9 + 9 + 2 = 20.
constexpr size_t kSwitchRecord = 20;
constexpr uint8_t kAnimatedEnd = 255;

}  // namespace

std::vector<Animation> ParseAnimated(std::span<const uint8_t> bytes) {
  const LumpReader lump(bytes, "ANIMATED");
  std::vector<Animation> animations;
  // The loop has no length test of its own: only the end mark leads to the return. The type is
  // read before the other fields, so the end mark may be the lump's last byte.
  for (size_t at = 0;; at += kAnimatedRecord) {
    const uint8_t type = lump.ByteAt(at);
    if (type == kAnimatedEnd) return animations;
    // Boom keeps flags for warping in the upper bits; bit 0 tells textures from flats.
    animations.push_back(Animation{(type & 1) != 0, lump.NameAt(at + 1, 9), lump.NameAt(at + 10, 9),
                                   lump.Int32At(at + 19)});
  }
}

std::vector<SwitchPair> ParseSwitches(std::span<const uint8_t> bytes) {
  const LumpReader lump(bytes, "SWITCHES");
  std::vector<SwitchPair> switches;
  for (size_t at = 0;; at += kSwitchRecord) {
    // The episode is read before the names because it alone marks the end; names in the ending
    // record are ignored.
    const int16_t episode = lump.Int16At(at + 18);
    if (episode == 0) return switches;
    switches.push_back(SwitchPair{lump.NameAt(at, 9), lump.NameAt(at + 9, 9), episode});
  }
}

Bytes EncodeAnimated(const std::vector<Animation>& animations) {
  Bytes out;
  for (const Animation& animation : animations) {
    out.push_back(animation.texture ? 1 : 0);
    AppendName(out, animation.last, 9);
    AppendName(out, animation.first, 9);
    AppendInt32(out, animation.speed);
  }
  out.push_back(kAnimatedEnd);
  // Pads the end mark with 22 zero bytes to a whole record, so an empty list encodes to 23 bytes.
  out.resize(out.size() + kAnimatedRecord - 1);
  return out;
}

Bytes EncodeSwitches(const std::vector<SwitchPair>& switches) {
  Bytes out;
  for (const SwitchPair& pair : switches) {
    AppendName(out, pair.off, 9);
    AppendName(out, pair.on, 9);
    AppendInt16(out, pair.episode);
  }
  // The added bytes are zero, which makes a last record with episode 0, where ParseSwitches stops.
  out.resize(out.size() + kSwitchRecord);
  return out;
}

const std::vector<Animation>& BuiltInAnimations() {
  static const std::vector<Animation> animations = [] {
    std::vector<Animation> list;
    // Each pair is last frame, then first, as in the record.
    const char* const flats[][2] = {
        {"NUKAGE3", "NUKAGE1"}, {"FWATER4", "FWATER1"}, {"SWATER4", "SWATER1"},
        {"LAVA4", "LAVA1"},     {"BLOOD3", "BLOOD1"},   {"RROCK08", "RROCK05"},
        {"SLIME04", "SLIME01"}, {"SLIME08", "SLIME05"}, {"SLIME12", "SLIME09"}};
    const char* const walls[][2] = {
        {"BLODGR4", "BLODGR1"},   {"SLADRIP3", "SLADRIP1"}, {"BLODRIP4", "BLODRIP1"},
        {"FIREWALL", "FIREWALA"}, {"GSTFONT3", "GSTFONT1"}, {"FIRELAVA", "FIRELAV3"},
        {"FIREMAG3", "FIREMAG1"}, {"FIREBLU2", "FIREBLU1"}, {"ROCKRED3", "ROCKRED1"},
        {"BFALL4", "BFALL1"},     {"SFALL4", "SFALL1"},     {"WFALL4", "WFALL1"},
        {"DBRAIN4", "DBRAIN1"}};
    for (const auto& flat : flats) list.push_back(Animation{false, flat[0], flat[1], 8});
    for (const auto& wall : walls) list.push_back(Animation{true, wall[0], wall[1], 8});
    return list;
  }();
  return animations;
}

const std::vector<SwitchPair>& BuiltInSwitches() {
  static const std::vector<SwitchPair> switches = [] {
    const std::vector<std::pair<const char*, int16_t>> names = {
        {"BRCOM", 1}, {"BRN1", 1},  {"BRN2", 1},  {"BRNGN", 1}, {"BROWN", 1}, {"COMM", 1},
        {"COMP", 1},  {"DIRT", 1},  {"EXIT", 1},  {"GRAY", 1},  {"GRAY1", 1}, {"METAL", 1},
        {"PIPE", 1},  {"SLAD", 1},  {"STARG", 1}, {"STON1", 1}, {"STON2", 1}, {"STONE", 1},
        {"STRTN", 1}, {"BLUE", 2},  {"CMT", 2},   {"GARG", 2},  {"GSTON", 2}, {"HOT", 2},
        {"LION", 2},  {"SATYR", 2}, {"SKIN", 2},  {"VINE", 2},  {"WOOD", 2},  {"PANEL", 3},
        {"ROCK", 3},  {"MET2", 3},  {"WDMET", 3}, {"BRIK", 3},  {"MOD1", 3},  {"ZIM", 3},
        {"STON6", 3}, {"TEK", 3},   {"MARB", 3},  {"SKULL", 3}};
    std::vector<SwitchPair> list;
    for (const auto& [stem, episode] : names) {
      // The stem BRCOM gives SW1BRCOM and SW2BRCOM; a stem over five letters would exceed the
      // eight characters of a lump name.
      list.push_back(SwitchPair{std::string("SW1") + stem, std::string("SW2") + stem, episode});
    }
    return list;
  }();
  return switches;
}

std::vector<std::string> AnimationFrames(const std::vector<std::string>& order,
                                         const std::string& first, const std::string& last) {
  const auto begin = std::find(order.begin(), order.end(), first);
  const auto end = std::find(order.begin(), order.end(), last);
  // Both names must be found before `end + 1` is formed. Equal names give one frame.
  if (begin == order.end() || end == order.end() || end < begin) return {};
  return std::vector<std::string>(begin, end + 1);
}

}  // namespace cairnmill::resources

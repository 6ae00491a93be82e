#include "wad/compat_level.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/text.h"
#include "wad/map_records.h"
#include "wad/textmap_tokens.h"

namespace cairnmill::compat {

namespace {

constexpr std::array<const char*, 4> kNames{"vanilla", "boom", "mbf", "mbf21"};

unsigned Uint16At(const std::vector<uint8_t>& bytes, size_t at) {
  return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8));
}

// Calls `each` with every whole record of `lump`.
template <typename Each>
void ForEachRecord(const std::vector<uint8_t>& lump, size_t size, const Each& each) {
  for (size_t at = 0; at + size <= lump.size(); at += size) each(at);
}

// Doom II v1.9's sector types: lights, damage, the secret, the doors. The others (6, 15,
// 18 and up) stop vanilla with "P_PlayerInSpecialSector: unknown special" when a player
// stands in one; Boom passes them over.
bool IsVanillaSectorType(unsigned type) {
  return type <= 17 && type != 6 && type != 15;
}

void AddSectorType(Need& need, unsigned type) {
  const std::string number = std::to_string(type);
  if ((type & 0x3000) != 0) {
    need.Raise(CompLevel::kMbf21,
               "MBF21's sector type " + number + ", alternate damage or killing grounded monsters");
  } else if ((type & 0x3E0) != 0) {
    need.Raise(CompLevel::kBoom, "Boom's generalised sector type " + number);
  } else if (!IsVanillaSectorType(type & 0x1F)) {
    need.Raise(CompLevel::kBoom, "sector type " + number + ", on which vanilla stops");
  }
}

// Boom's flags 32 and 64 (not in deathmatch, not in co-op) ask for nothing: they tell
// only which things a netgame leaves out, and a game of one player is the same without.
void AddThingFlags(Need& need, unsigned flags) {
  // Bit 256 marks the flags of an editor that set bits at random: the ports then read
  // the first five alone.
  if ((flags & 0x100) != 0) return;
  if ((flags & 0x80) != 0) need.Raise(CompLevel::kMbf, "MBF's thing flag 128, friendly");
}

void AddThingType(Need& need, unsigned type) {
  if (type == 5001 || type == 5002) {
    need.Raise(CompLevel::kBoom, "Boom's thing type " + std::to_string(type) + ", a point " +
                                     (type == 5001 ? "pusher" : "puller"));
  } else if (type == 888) {
    need.Raise(CompLevel::kMbf, "MBF's thing type 888, the helper dog");
  }
}

void AddLineFlags(Need& need, unsigned flags) {
  // Bit 2048 marks an editor's stray bits, as 256 does for things: the ports then keep
  // the vanilla flags alone.
  if ((flags & 0x800) != 0) return;
  if ((flags & 0x1000) != 0)
    need.Raise(CompLevel::kMbf21, "MBF21's line flag 4096, blocking land monsters");
  if ((flags & 0x2000) != 0)
    need.Raise(CompLevel::kMbf21, "MBF21's line flag 8192, blocking players");
  if ((flags & 0x200) != 0) need.Raise(CompLevel::kBoom, "Boom's line flag 512, pass use");
}

std::string UdmfNamespace(const std::vector<uint8_t>& textmap) {
  const std::string_view text(reinterpret_cast<const char*>(textmap.data()), textmap.size());
  try {
    TextmapTokenizer tokens(text);
    for (TextmapToken token = tokens.Next(); token.kind != TextmapToken::Kind::kEnd;
         token = tokens.Next()) {
      if (token.kind != TextmapToken::Kind::kIdentifier ||
          LowerCased(token.In(text)) != "namespace")
        continue;
      if (tokens.Next().In(text) != "=") break;
      const TextmapToken value = tokens.Next();
      return LowerCased(value.kind == TextmapToken::Kind::kString ? value.Unquoted(text)
                                                                  : std::string(value.In(text)));
    }
  } catch (const TextmapError&) {
  }
  return "";
}

// The code pointers MBF added, and those MBF21 added, as a DEHACKED names them (with or
// without "A_"), in lower case.
constexpr std::array<std::string_view, 13> kMbfPointers{
    "detonate",   "mushroom",        "die",       "spawn",      "turn",
    "face",       "scratch",         "playsound", "randomjump", "lineeffect",
    "fireoldbfg", "betaskullattack", "stop"};
constexpr std::array<std::string_view, 28> kMbf21Pointers{"spawnobject",
                                                          "monsterprojectile",
                                                          "monsterbulletattack",
                                                          "monstermeleeattack",
                                                          "radiusdamage",
                                                          "noisealert",
                                                          "healchase",
                                                          "seektracer",
                                                          "findtracer",
                                                          "cleartracer",
                                                          "jumpifhealthbelow",
                                                          "jumpiftargetinsight",
                                                          "jumpiftargetcloser",
                                                          "jumpiftracerinsight",
                                                          "jumpiftracercloser",
                                                          "jumpifflagsset",
                                                          "addflags",
                                                          "removeflags",
                                                          "weaponprojectile",
                                                          "weaponbulletattack",
                                                          "weaponmeleeattack",
                                                          "weaponsound",
                                                          "weaponalert",
                                                          "weaponjump",
                                                          "consumeammo",
                                                          "checkammo",
                                                          "refireto",
                                                          "gunflashto"};
// The fields MBF21 added to Thing, Frame and Weapon blocks.
constexpr std::array<std::string_view, 8> kMbf21Fields{
    "mbf21 bits", "infighting group", "projectile group", "splash group",
    "rip sound",  "fast speed",       "melee range",      "ammo per shot"};
// Thing flags by name that MBF added (BEX names the others, which Boom reads).
constexpr std::array<std::string_view, 3> kMbfFlags{"touchy", "bounces", "friend"};

template <size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
  for (const std::string_view known : names)
    if (known == name) return true;
  return false;
}

std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

void AddPointer(Need& need, std::string_view written) {
  std::string name = LowerCased(written);
  std::string shown(written);
  if (name.starts_with("a_")) {
    name.erase(0, 2);
  } else {
    shown = "A_" + shown;
  }
  if (Holds(kMbf21Pointers, name)) {
    need.Raise(CompLevel::kMbf21, "its DEHACKED's MBF21 code pointer " + shown);
  } else if (Holds(kMbfPointers, name)) {
    need.Raise(CompLevel::kMbf, "its DEHACKED's MBF code pointer " + shown);
  }
}

void AddBits(Need& need, std::string_view value) {
  const bool named = value.find_first_of("abcdefghijklmnopqrstuvwxyz_") != std::string_view::npos;
  if (!named) {
    const unsigned long long bits = std::strtoull(std::string(value).c_str(), nullptr, 0);
    if ((bits & 0x70000000ULL) != 0) need.Raise(CompLevel::kMbf, "its DEHACKED's MBF thing flags");
    if ((bits & 0x80000000ULL) != 0)
      need.Raise(CompLevel::kBoom, "its DEHACKED's Boom thing flags");
    return;
  }
  need.Raise(CompLevel::kBoom, "its DEHACKED's flag names, BEX's");
  size_t at = 0;
  while (at < value.size()) {
    const size_t end = value.find_first_of("+|, ", at);
    const std::string_view flag = value.substr(at, end - at);
    if (Holds(kMbfFlags, flag)) {
      need.Raise(CompLevel::kMbf, "its DEHACKED's MBF thing flag " + UpperCased(flag));
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
}

void AddDehackedLine(Need& need, std::string_view line) {
  const std::string_view trimmed = Trim(line);
  const std::string lower = LowerCased(trimmed);
  if (lower.starts_with("[")) {
    const std::string section = lower.substr(0, lower.find(']') + 1);
    // [STRINGS] and [PARS] change texts and par times alone, which a port that passes
    // them over plays the same.
    if (section == "[helper]") {
      need.Raise(CompLevel::kMbf, "its DEHACKED's [HELPER] section, MBF's");
    } else if (section == "[codeptr]") {
      need.Raise(CompLevel::kBoom, "its DEHACKED's [CODEPTR] section, BEX's");
    }
    return;
  }
  const size_t equals = lower.find('=');
  if (equals == std::string::npos) return;
  const std::string key(Trim(std::string_view(lower).substr(0, equals)));
  const std::string_view value = Trim(trimmed.substr(equals + 1));
  if (Holds(kMbf21Fields, key) || (key.starts_with("args") && key.size() == 5)) {
    need.Raise(CompLevel::kMbf21, "its DEHACKED's MBF21 field \"" + key + "\"");
  } else if (key == "bits") {
    AddBits(need, LowerCased(value));
  } else if (key.starts_with("frame ") || key == "action" || key == "pointer") {
    // [CODEPTR]'s "FRAME 123 = Mushroom", a frame's "Action = A_Mushroom".
    AddPointer(need, value);
  }
}

}  // namespace

const char* CompLevelName(CompLevel level) {
  return kNames[static_cast<size_t>(level)];
}

std::optional<CompLevel> ParseCompLevel(std::string_view text) {
  const std::string lower = LowerCased(text);
  for (size_t i = 0; i < kNames.size(); ++i)
    if (lower == kNames[i]) return static_cast<CompLevel>(i);
  return std::nullopt;
}

void Need::Raise(CompLevel wanted, std::string_view why) {
  if (wanted <= level) return;
  level = wanted;
  reason = std::string(why);
}

void Need::Raise(const Need& other) {
  Raise(other.level, other.reason);
  if (family.empty()) family = other.family;
}

std::string Need::Describe() const {
  if (OutsideLevels()) return family + ": no compatibility level plays it";
  std::string text = CompLevelName(level);
  if (!reason.empty()) text += " (" + reason + ")";
  return text;
}

Need LineSpecialNeed(int special) {
  Need need;
  const std::string number = std::to_string(special);
  if (special == 78 || special == 85 || (special >= 142 && special <= 269)) {
    need.Raise(CompLevel::kBoom, "Boom's line special " + number);
  } else if (special == 271 || special == 272) {
    need.Raise(CompLevel::kMbf, "MBF's sky transfer, line special " + number);
  } else if (special >= 1024 && special <= 1026) {
    need.Raise(CompLevel::kMbf21, "MBF21's scroller, line special " + number);
  } else if (special >= 0x2F80 && special <= 0x7FFF) {
    need.Raise(CompLevel::kBoom, "Boom's generalised line special " + number);
  }
  return need;
}

Need LevelNeed(const LevelLumps& lumps) {
  Need need;
  if (lumps.format == LevelFormat::kHexen) {
    need.family = "Hexen format";
    return need;
  }
  if (lumps.format == LevelFormat::kUdmf) {
    const std::string space = UdmfNamespace(lumps.textmap);
    need.family = "UDMF" + (space.empty() ? std::string() : " namespace " + space);
    return need;
  }
  const MapRecords& records = kDoomRecords;
  ForEachRecord(lumps.linedefs, records.lineSize, [&](size_t at) {
    AddLineFlags(need, Uint16At(lumps.linedefs, at + records.lineFlags));
    const unsigned special = Uint16At(lumps.linedefs, at + records.lineSpecial);
    if (special != 0) need.Raise(LineSpecialNeed(static_cast<int>(special)));
  });
  ForEachRecord(lumps.sectors, kSectorSize, [&](size_t at) {
    if (const unsigned type = Uint16At(lumps.sectors, at + kSectorSpecial); type != 0)
      AddSectorType(need, type);
  });
  ForEachRecord(lumps.things, records.thingSize, [&](size_t at) {
    AddThingType(need, Uint16At(lumps.things, at + records.thingType));
    AddThingFlags(need, Uint16At(lumps.things, at + records.thingFlags));
  });
  return need;
}

Need DehackedNeed(std::string_view patch) {
  Need need;
  size_t at = 0;
  while (at < patch.size()) {
    size_t end = patch.find('\n', at);
    if (end == std::string_view::npos) end = patch.size();
    AddDehackedLine(need, patch.substr(at, end - at));
    at = end + 1;
  }
  return need;
}

std::string CompLevelLump(CompLevel level) {
  return CompLevelName(level);
}

}  // namespace cairnmill::compat

/*
 * Finds the lowest compatibility level by walking raw map records or patch lines and raising one
 * Need as each feature turns up. A Need's level only climbs, so a scan can go in any order without
 * changing the level, though the order does decide which reason is kept. LevelNeed works on lumps
 * in memory and ReadLevelNeed on blocks from the source, but both pass Doom-format data through
 * the same Add functions. Hexen and UDMF levels leave early with a family name, since the Doom
 * record layouts do not fit them.
 */
#include "wad/compat_level.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/text.h"
#include "wad/map_records.h"
#include "wad/textmap_tokens.h"
#include "wad/wad_format.h"

namespace cairnmill::compat {

namespace {

// Indexed by CompLevel's value: CompLevelName casts a level to an index and ParseCompLevel casts
// an index back, so these words must stay in the enum's order.
constexpr std::array<const char*, 4> kNames{"vanilla", "boom", "mbf", "mbf21"};

// Calls `each` with every whole record of `lump`.
template <typename Each>
void ForEachRecord(std::span<const uint8_t> lump, size_t size, const Each& each) {
  // A cut record at the end is never handed out: with 30 bytes and a size of 14, `each` gets 0 and
  // 14, and the last 2 bytes are skipped. `size` must not be 0, or the loop would not end.
  for (size_t at = 0; at + size <= lump.size(); at += size) each(at);
}

// Doom II v1.9's sector types: lights, damage, the secret, the doors. The others (6, 15,
// 18 and up) stop vanilla with "P_PlayerInSpecialSector: unknown special" when a player
// stands in one; Boom passes them over.
bool IsVanillaSectorType(unsigned type) {
  return type <= 17 && type != 6 && type != 15;
}

// Tests the highest level first, so a type with both MBF21 and Boom bits gets the MBF21 reason.
// Type 37 (0x25) has bit 0x20 set and counts as generalised; type 6 has no such bit and falls to
// the last test, which asks for Boom.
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

// Flags are tested from the highest level down. A line with 0x1200 raises MBF21 for bit 0x1000,
// and the later Boom raise for 0x200 then changes nothing.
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

// The namespace a text map names, read from its pieces as they come until it is found:
// the first "namespace = value" of the text, in lower case; "" for none, or for damage
// before it.
class UdmfNamespaceReader {
 public:
  // False once the namespace is known: no more of the text is wanted.
  bool Read(std::string_view bytes) {
    if (done_) return false;
    if (!pieces_.Add(bytes, [this](std::string_view text, bool last) { return Scan(text, last); }))
      done_ = true;  // damage: a string or comment longer than any map has
    return !done_;
  }
  // Scans what earlier pieces held back, now with `last` set, so that a token touching the end of
  // the text counts as finished. Call it after the last Read; the answer is not settled before
  // that unless Read has returned false.
  std::string End() {
    if (!done_) pieces_.End([this](std::string_view text, bool last) { return Scan(text, last); });
    return space_;
  }

 private:
  // Reads tokens up to the namespace, or up to a token more text may change unless `last`;
  // says how far it read for good.
  size_t Scan(std::string_view text, bool last) {
    using Kind = TextmapToken::Kind;
    // A token that touches the end of the piece may be only half there: "names" now and "pace" in
    // the next piece, or a "/" that turns out to open a comment. Such a token is not judged until
    // more text comes.
    const auto mayGoOn = [&](const TextmapToken& token) {
      return !last && token.end == text.size() &&
             (token.kind == Kind::kIdentifier || token.kind == Kind::kNumber ||
              (token.kind == Kind::kPunctuation && text[token.begin] == '/'));
    };
    TextmapTokenizer tokens(text);
    size_t before = 0;
    try {
      for (;;) {
        before = tokens.Position();
        const TextmapToken token = tokens.Next();
        if (token.kind == Kind::kEnd) {
          if (last || text.find('/', before) == std::string_view::npos) return text.size();
          return before;  // a comment that may go on
        }
        if (mayGoOn(token)) return token.begin;
        if (token.kind != Kind::kIdentifier || LowerCased(token.In(text)) != "namespace") continue;
        const TextmapToken equals = tokens.Next();
        // When the "=" or the value is not complete yet, the scan goes back to the start of
        // "namespace", not of the missing token. No state is kept between scans, so the whole
        // assignment has to be read again in one go.
        if (!last && (equals.kind == Kind::kEnd || mayGoOn(equals))) return token.begin;
        if (equals.In(text) != "=") return Done(text.size());
        const TextmapToken value = tokens.Next();
        if (!last && (value.kind == Kind::kEnd || mayGoOn(value))) return token.begin;
        space_ = LowerCased(value.kind == Kind::kString ? value.Unquoted(text)
                                                        : std::string(value.In(text)));
        return Done(text.size());
      }
    } catch (const TextmapError&) {
      // Before the last piece, an error may only mean that a string or comment is cut off, so the
      // text from `before` on is kept and tried again. In the last piece nothing can complete it,
      // and the namespace stays empty.
      if (last) return Done(text.size());
      return before;
    }
  }
  size_t Done(size_t read) {
    done_ = true;
    return read;
  }

  TextmapPieces pieces_{size_t{1} << 20};
  std::string space_;
  bool done_ = false;
};

// Reads with Doom's record size and offsets, so callers must have turned Hexen-format levels away
// first. Special 0 means a line without an action and is skipped before a Need is built for it.
void AddLinedefsNeed(Need& need, std::span<const uint8_t> linedefs) {
  const MapRecords& records = kDoomRecords;
  ForEachRecord(linedefs, records.lineSize, [&](size_t at) {
    AddLineFlags(need, Little16(linedefs, at + records.lineFlags));
    const unsigned special = Little16(linedefs, at + records.lineSpecial);
    if (special != 0) need.Raise(LineSpecialNeed(static_cast<int>(special)));
  });
}

void AddSectorsNeed(Need& need, std::span<const uint8_t> sectors) {
  ForEachRecord(sectors, kSectorSize, [&](size_t at) {
    if (const unsigned type = Little16(sectors, at + kSectorSpecial); type != 0)
      AddSectorType(need, type);
  });
}

void AddThingsNeed(Need& need, std::span<const uint8_t> things) {
  const MapRecords& records = kDoomRecords;
  ForEachRecord(things, records.thingSize, [&](size_t at) {
    AddThingType(need, Little16(things, at + records.thingType));
    AddThingFlags(need, Little16(things, at + records.thingFlags));
  });
}

// The level stays at vanilla here and means nothing: whoever reads such a Need has to ask
// OutsideLevels() before trusting `level`.
Need FamilyNeed(const std::string& family) {
  Need need;
  need.family = family;
  return need;
}

std::string UdmfFamily(const std::string& space) {
  return "UDMF" + (space.empty() ? std::string() : " namespace " + space);
}

// The code pointers MBF added, and those MBF21 added, as a DEHACKED names them (with or
// without "A_"), in lower case.
constexpr std::array<std::string_view, 13> kMbfPointers{
    "detonate",   "mushroom",        "die",       "spawn",      "turn",
    "face",       "scratch",         "playsound", "randomjump", "lineeffect",
    "fireoldbfg", "betaskullattack", "stop"};
// The declared size must match the number of names. A slot left over would hold an empty name, and
// Holds would then find a pointer whose value is empty.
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

// Compares exactly, and the tables are in lower case, so the caller must lower the name first.
template <size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
  for (const std::string_view known : names)
    if (known == name) return true;
  return false;
}

// Also strips "\r", because DehackedNeed splits at "\n" alone and leaves it at the end of each
// line of a CRLF patch.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Looks the name up without its prefix but shows it with one, so "Mushroom" and "A_Mushroom" both
// raise MBF and are both reported as A_Mushroom. A name in neither table raises nothing.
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

// Expects `value` in lower case: capitals would not be seen as letters here, and flag names would
// be parsed as a number.
void AddBits(Need& need, std::string_view value) {
  const bool named = value.find_first_of("abcdefghijklmnopqrstuvwxyz_") != std::string_view::npos;
  if (!named) {
    // A negative number wraps to its unsigned form, so bit 31 is still found: "-2147483648"
    // becomes 0xFFFFFFFF80000000, which has none of the MBF bits 28 to 30 and raises Boom.
    // "1073741824" is bit 30 and raises MBF.
    const unsigned long long bits = std::strtoull(std::string(value).c_str(), nullptr, 0);
    if ((bits & 0x70000000ULL) != 0) need.Raise(CompLevel::kMbf, "its DEHACKED's MBF thing flags");
    if ((bits & 0x80000000ULL) != 0)
      need.Raise(CompLevel::kBoom, "its DEHACKED's Boom thing flags");
    return;
  }
  need.Raise(CompLevel::kBoom, "its DEHACKED's flag names, BEX's");
  size_t at = 0;
  while (at < value.size()) {
    // Each separator ends a piece, so "solid + friend" gives "solid", two empty pieces and
    // "friend". The empty ones match no flag, and "friend" raises MBF over the Boom already asked
    // for by using names at all.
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
    // Without a "]" find gives npos, and npos + 1 wraps to 0, so the section is empty and matches
    // neither name below.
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
  // The position found in `lower` cuts `trimmed` here, which relies on LowerCased keeping the
  // length. The value is taken from `trimmed` so that a code pointer is reported in the patch's
  // own spelling.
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

// Only the case is forgiven: a word with a space or line end around it is not recognised, so the
// caller has to trim it.
std::optional<CompLevel> ParseCompLevel(std::string_view text) {
  const std::string lower = LowerCased(text);
  for (size_t i = 0; i < kNames.size(); ++i)
    if (lower == kNames[i]) return static_cast<CompLevel>(i);
  return std::nullopt;
}

// The test is "<=" so that a later feature of the same level does not replace the reason. After
// Boom "a", MBF "b", MBF "c" and Boom "d", the Need is MBF with "b". Asking for vanilla never
// records a reason.
void Need::Raise(CompLevel wanted, std::string_view why) {
  if (wanted <= level) return;
  level = wanted;
  reason = std::string(why);
}

// Levels merge by the higher one, but the first family given stays, even if `other` names a
// different one.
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

// The ranges do not overlap, so the order of the tests does not matter. The generalised range runs
// from 12160 to 32767; numbers between the ranges, such as 270 or 300, leave the Need at vanilla.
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

// Lines go first, then sectors, then things, so on a tie the reason comes from the lines.
// ReadLevelNeed keeps the same order; changing just one of them would give the same level
// different reasons, and Need's == compares reasons too.
Need LevelNeed(const LevelLumps& lumps) {
  if (lumps.format == LevelFormat::kHexen) return FamilyNeed("Hexen format");
  if (lumps.format == LevelFormat::kUdmf) {
    UdmfNamespaceReader space;
    space.Read(std::string_view(reinterpret_cast<const char*>(lumps.textmap.data()),
                                lumps.textmap.size()));
    return FamilyNeed(UdmfFamily(space.End()));
  }
  Need need;
  AddLinedefsNeed(need, lumps.linedefs);
  AddSectorsNeed(need, lumps.sectors);
  AddThingsNeed(need, lumps.things);
  return need;
}

Need ReadLevelNeed(const SourceWad& source, const SourceLevel& level) {
  const LevelFormat format = level.format;
  // The last lump of each name, as the engines read them. Every one is looked at, so that
  // a damaged one fails the reading whatever the level's format.
  const WadDirectoryEntry* linedefs = nullptr;
  const WadDirectoryEntry* sectors = nullptr;
  const WadDirectoryEntry* things = nullptr;
  const WadDirectoryEntry* textmap = nullptr;
  for (const LevelLump& lump : level.lumps) {
    const WadDirectoryEntry& entry = lump.entry;
    const uint64_t key = LookupKey(entry.lumpName);
    if (key == ExactKey("LINEDEFS")) linedefs = &entry;
    if (key == ExactKey("SECTORS")) sectors = &entry;
    if (key == ExactKey("THINGS")) things = &entry;
    if (key == ExactKey("TEXTMAP")) textmap = &entry;
    // Sidedefs ask for no level, so they are checked for damage here but never parsed below.
    if (key == ExactKey("SIDEDEFS")) source.CheckLump(entry);
  }
  for (const WadDirectoryEntry* entry : {linedefs, sectors, things, textmap})
    if (entry != nullptr) source.CheckLump(*entry);
  if (format == LevelFormat::kHexen) return FamilyNeed("Hexen format");
  if (format == LevelFormat::kUdmf) {
    UdmfNamespaceReader space;
    if (textmap != nullptr) {
      source.ReadLumpInBlocks(*textmap, [&space](std::span<const uint8_t> block) {
        return space.Read(
            std::string_view(reinterpret_cast<const char*>(block.data()), block.size()));
      });
    }
    return FamilyNeed(UdmfFamily(space.End()));
  }
  Need need;
  // Each block is walked from its own first byte. A record split between two blocks would be lost
  // at the end of one and would shift every record in the next, which is why the record size goes
  // along to ReadLumpInBlocks.
  const auto read = [&](const WadDirectoryEntry* entry, size_t record,
                        void (*add)(Need&, std::span<const uint8_t>)) {
    if (entry == nullptr) return;
    const auto take = [&](std::span<const uint8_t> block) {
      add(need, block);
      return true;
    };
    source.ReadLumpInBlocks(*entry, take, record);
  };
  read(linedefs, kDoomRecords.lineSize, AddLinedefsNeed);
  read(sectors, kSectorSize, AddSectorsNeed);
  read(things, kDoomRecords.thingSize, AddThingsNeed);
  return need;
}

// Takes each line on its own, without tracking the block it stands in. A last line without "\n" is
// read too, as its end is then the end of the patch.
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

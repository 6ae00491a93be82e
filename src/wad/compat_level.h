// The compatibility levels a port plays a level at (the words of the COMPLVL lump that
// woof, dsda-doom and odamex read), and what a level, a DEHACKED patch or a line special
// needs of them. Each level plays everything of the ones below it:
//
//   vanilla  Doom II v1.9: line specials 1-141 (but 78 and 85), sector types 0-17,
//            thing flags 1-16, line flags 1-256
//   boom     extended specials (78, 85, 142-269) and generalised ones (0x2F80-0x7FFF),
//            generalised sector types, line flag 512, things 5001 and 5002, a DEHACKED's
//            [CODEPTR] section and flags by name
//   mbf      sky transfers 271 and 272, thing flag 128 (friendly), the helper dog 888,
//            MBF's code pointers and [HELPER]
//   mbf21    scrollers 1024-1026, sector bits 4096 and 8192, line flags 4096 and 8192,
//            the MBF21 fields and code pointers of a DEHACKED
//
// Hexen-format and UDMF levels are outside these: a port family of their own plays them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "wad/level_lumps.h"
#include "wad/source_levels.h"
#include "wad/source_wad.h"

namespace cairnmill::compat {

// Lowest first: a level needs the highest of what it uses.
enum class CompLevel { kVanilla, kBoom, kMbf, kMbf21 };

// "vanilla", "boom", "mbf", "mbf21": the COMPLVL lump's words.
const char* CompLevelName(CompLevel level);
// One of those words in any case; nothing for another.
std::optional<CompLevel> ParseCompLevel(std::string_view text);

// What something needs: the lowest level that plays it and the first thing that asks for
// that level.
struct Need {
  CompLevel level = CompLevel::kVanilla;
  std::string reason;  // "Boom's line special 242"; empty for vanilla
  // A map format no compatibility level plays: "Hexen format", "UDMF namespace zdoom".
  std::string family;

  // Needs `wanted` too; the reason of the highest level is the first one given for it.
  void Raise(CompLevel wanted, std::string_view why);
  void Raise(const Need& other);
  bool OutsideLevels() const { return !family.empty(); }
  // "boom (Boom's line special 242)", "vanilla", "Hexen format: no compatibility level
  // plays it".
  std::string Describe() const;
  friend bool operator==(const Need&, const Need&) = default;
};

// What the level's map data asks for: its format, line specials and flags, sector types,
// thing types and flags. Records cut short at a lump's end are passed over, as the
// engines pass them over.
Need LevelNeed(const LevelLumps& lumps);
// The same of `level` in `source`, its map lumps each read in blocks, never whole. Throws
// WadError for a lump that is damaged.
Need ReadLevelNeed(const SourceWad& source, const SourceLevel& level);
// What a Doom-format line special asks for (a UMAPINFO bossaction's, say); an unknown
// number asks for nothing, as every level ignores it.
Need LineSpecialNeed(int special);
// What a DEHACKED patch asks for: BEX sections, MBF's and MBF21's fields, flags and code
// pointers.
Need DehackedNeed(std::string_view patch);

// The COMPLVL lump's bytes for a level: the word alone, as the ports compare it.
std::string CompLevelLump(CompLevel level);

}  // namespace cairnmill::compat

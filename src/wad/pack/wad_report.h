// What the batch tool says about one WAD beyond its levels: the check of a pack against
// its IWAD (--check), and what --list adds under each level (its resources, what its
// ending and secret exit depend on, the source's UMAPINFO entries).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wad/source_levels.h"

namespace cairnmill::pack {

// The levels of a pack that lack something neither the IWAD nor the pack provides (with
// `vanilla`, also what breaks the original executables' limits), and what the pack as a
// whole lacks (music, skies and pictures its UMAPINFO names).
// The compatibility level a level needs, in the COMPLVL lump's words, and why.
struct LevelCompatibility {
  std::string level;   // "vanilla", "boom", "mbf", "mbf21"
  std::string reason;  // the first thing that asks for it; empty for vanilla
  // A map format no compatibility level plays ("Hexen format", "UDMF namespace zdoom"),
  // or empty; `level` is then what its Doom-format parts would need: vanilla.
  std::string family;
  // "boom (Boom's line special 242)", "vanilla", "Hexen format: no compatibility level
  // plays it".
  std::string Text() const;
};

// For each level of the WAD in directory order, what it needs: its map data, the WAD's
// DEHACKED patches (applied to every level) and the boss actions of its UMAPINFO entry.
// Throws WadError.
std::vector<LevelCompatibility> CompatibilityOf(const std::string& path);

struct PackCheck {
  std::vector<std::string> lacking;  // "MAP01: missing flat CMFLATA", one a problem
  size_t lackingLevels = 0;
  std::vector<std::string> packProblems;
  // "MAP03: complevel boom (Boom's line special 242)" for each level that needs more than
  // vanilla or is of a format no level plays; and the highest level the pack's levels
  // need. A COMPLVL lump below what a level needs is a problem of the pack.
  std::vector<std::string> compatibility;
  std::string complevel = "vanilla";
  size_t levelsChecked = 0;
  bool Clean() const { return lacking.empty() && packProblems.empty(); }
};
// Throws WadError: a file that cannot be read, an IWAD that is none (kNotAnIwad), a
// resource lump that cannot be read (ResourceFormatError).
// `lacking` hears of each such level as it is found.
PackCheck CheckPack(const std::string& path, const std::string& iwadPath,
                    const std::string& iwadShown, bool vanilla,
                    const std::function<void(const std::string&)>& lacking);

// What one level uses, as --list counts it.
struct LevelResources {
  std::optional<std::string> error;  // why the level's resources could not be counted
  size_t textures = 0;
  size_t ownTextures = 0;  // of those, the ones its own WAD defines
  size_t flats = 0;
  size_t ownFlats = 0;
  size_t patches = 0;  // the patches its own textures are made of
  size_t music = 0;    // 1 when its WAD holds the track of the level's name

  // The text listing's column: "  47 textures (3 own), 12 flats (1 own)", "" for a
  // level that uses none.
  std::string Column() const;
};

// For each level of the WAD in directory order, what it uses. Throws WadError.
std::vector<LevelResources> ResourceCounts(const std::string& path);

// One entry of a file's UMAPINFO as --list gives it: the map and its properties, each
// value a string, a number (as written) or an identifier (lower case).
struct ListedValue {
  enum class Kind { kString, kNumber, kIdentifier };
  Kind kind = Kind::kString;
  std::string text;
};
struct ListedProperty {
  std::string key;
  std::vector<ListedValue> values;
};
struct ListedEntry {
  std::string map;
  std::vector<ListedProperty> properties;
};

// The lines --list prints under each level (keyed by level name) and after them: what the
// level's ending and secret exit depend on, and with `withEntries` the source's UMAPINFO
// entries. Throws WadError.
struct ListExtras {
  std::map<std::string, std::vector<std::string>> underLevel;
  std::vector<std::string> after;
  std::optional<std::string> error;  // the entries asked for cannot be read
  bool withEntries = false;          // whether the entries were asked for
  std::vector<ListedEntry> entries;  // the file's UMAPINFO entries, in its order
};
ListExtras UmapinfoListing(const std::string& path, const std::vector<std::string>& levels,
                           bool withEntries);
// The same, from the file as it has been read already.
ListExtras UmapinfoListing(const SourceLevels& source, const std::vector<std::string>& levels,
                           bool withEntries);

// The pack's IWAD as the build read it; throws WadError kNotAnIwad when it is none.
void RequireIwad(const SourceLevels& iwad, const std::string& shown);
// The same from its header alone.
void RequireIwad(const SourceWad& iwad, const std::string& shown);

}  // namespace cairnmill::pack

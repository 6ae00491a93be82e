// Which directory entries after a level's marker belong to that level. The rule reads
// one entry at a time, so a directory is walked once and never held whole:
// - Doom format: THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SEGS, SSECTORS, NODES, SECTORS,
//   REJECT, BLOCKMAP, any of them absent; Hexen format adds BEHAVIOR, SCRIPTS, SCRIPTnn;
// - UDMF: TEXTMAP up to and including ENDMAP, whatever lies between;
// - then GL nodes: GL_<level>, GL_VERT, GL_SEGS, GL_SSECT, GL_NODES, GL_PVS.
// The level ends before the first entry that fits none of these, and before a name it
// already holds (a second THINGS belongs to no level this marker starts).
//
// A new map format starts here: its LevelFormat and FormatName, and its lumps in the rule
// (level_lumps.cpp); a binary one adds its records to map_records.h, a text one reads its
// tokens through textmap_tokens.h. The reader, the writer, the dry run and the listing
// then carry it as they are; what its levels name (resources/level_usage.cpp, and
// resources/textmap.cpp for a text format) and their exits, things and tags
// (umapinfo/level_facts.cpp) are read by format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wad/map_name.h"
#include "wad/wad_format.h"

namespace cairnmill {

enum class LevelFormat { kDoom, kHexen, kUdmf };
const char* FormatName(LevelFormat format);

// What an entry is to its level: the writer renames the two markers.
enum class LumpRole { kMarker, kMapLump, kGlMarker, kGlLump };

class LevelLumpRule {
 public:
  explicit LevelLumpRule(MapName map) : map_(map) {}

  // The role of the next entry after the marker (or after the last entry taken), or
  // nothing: the level has ended before it, and every later call gives nothing.
  std::optional<LumpRole> Offer(const LumpName& name);

  LevelFormat Format() const { return format_; }
  bool HasGlNodes() const { return glNodes_; }
  // False for a UDMF level whose ENDMAP has not come (yet, or before it ended).
  bool Complete() const { return stage_ != Stage::kUdmf && !unterminated_; }
  // The entry that ended the level when it was one of the level's own kinds of lump,
  // given again: what a warning names as not carried.
  const std::optional<LumpName>& Repeated() const { return repeated_; }

 private:
  enum class Stage { kStart, kDoom, kUdmf, kAfterUdmf, kGl, kEnded };

  std::optional<LumpRole> OfferUdmf(const LumpName& name);
  std::optional<LumpRole> OfferGl(const LumpName& name);
  std::optional<LumpRole> Take(const LumpName& name, LumpRole role);
  std::optional<LumpRole> End(const LumpName& name, bool ownKind);

  MapName map_;
  Stage stage_ = Stage::kStart;
  LevelFormat format_ = LevelFormat::kDoom;
  bool glNodes_ = false;
  bool unterminated_ = false;
  std::optional<LumpName> repeated_;
  // The names taken, each its eight bytes as a number with the bytes after its first
  // zero byte cleared, so names compare up to it.
  std::vector<uint64_t> taken_;
};

}  // namespace cairnmill

// What a level's own data says about how it ends: its exit lines, its sectors tagged for
// the boss rules, the monsters on it. Read from Doom-format, Hexen-format and UDMF maps
// (their records are wad/map_records.h's, their text wad/textmap_tokens.h's).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "wad/level_lumps.h"
#include "wad/map_records.h"
#include "wad/textmap_tokens.h"

namespace cairnmill::slots {

// How many things of each editor number a level holds: a few dozen kinds, kept in one
// block, in order of their numbers.
class ThingCounts {
 public:
  ThingCounts() = default;
  // NOLINTNEXTLINE(google-explicit-constructor): a table of counts is one, written out.
  ThingCounts(const std::map<int, int>& counts) : counts_(counts.begin(), counts.end()) {}
  explicit ThingCounts(std::vector<std::pair<int, int>> sorted) : counts_(std::move(sorted)) {}
  int Count(int thingType) const;
  bool operator==(const ThingCounts&) const = default;
  // (editor number, count) pairs in order of their numbers.
  const std::vector<std::pair<int, int>>& Types() const { return counts_; }

 private:
  std::vector<std::pair<int, int>> counts_;
};

struct LevelFacts {
  bool normalExit = false;
  bool secretExit = false;
  std::set<int> sectorTags;  // only the tags the boss rules act on: 666, 667
  ThingCounts thingCounts;   // editor number to how many
  int Count(int thingType) const { return thingCounts.Count(thingType); }
  bool operator==(const LevelFacts&) const = default;
};

// The lumps the facts are read from.
enum class FactsLump { kThings, kLinedefs, kSectors, kTextmap };

// How a text map is read: its plain blocks from bit masks and the rest token by token, or
// all of it token by token (the slower reading, kept to check the quick one against).
enum class TextReading { kQuick, kTokenByToken };

// Gathers the facts from a level's lumps as they are read, piece by piece, so that no
// lump is ever held whole: a piece may end anywhere, within a record or a UDMF block.
class LevelFactsReader {
 public:
  // The binary lumps hold the records and specials of `format` (a UDMF level has none).
  explicit LevelFactsReader(LevelFormat format, TextReading reading = TextReading::kQuick)
      : format_(format), records_(&RecordsOf(format)), reading_(reading) {}

  // The next bytes of `lump`. The pieces of one lump come in order and before its End;
  // the lumps come one after the other.
  void Read(FactsLump lump, std::string_view bytes);
  // The lump has no more bytes: a record cut short at its end is ignored, as the engines
  // cannot use it, and a text map ends there.
  void End(FactsLump lump);
  // The facts read since the start or the last Take; the reader then starts again, for
  // the next level of the same format.
  LevelFacts Take();
  // Starts again for a level of the given format, whatever was read before: a reader
  // is cheaper kept for the next level than made anew.
  void Restart(LevelFormat format);

 private:
  void ReadRecords(FactsLump lump, std::string_view bytes);
  void ReadWholeRecords(FactsLump lump, const char* record, const char* end, size_t size);
  void Record(FactsLump lump, const char* record);
  void CountThing(int type) {
    const auto direct = static_cast<uint32_t>(type);
    if (direct >= kDirectTypes) return CountOtherThing(type);
    if (directCount_[direct]++ == 0) directTypes_.push_back(static_cast<uint16_t>(direct));
  }
  void CountOtherThing(int type);
  size_t ReadText(std::string_view text, bool last);
  // kind: the block's UdmfBlockKind (level_facts.cpp).
  void NoteBlock(int kind, const std::optional<int>& field, std::string_view space);

  LevelFormat format_;
  const MapRecords* records_;
  TextReading reading_;
  LevelFacts facts_;
  // A record that a piece ended within, kept until the rest of it comes.
  std::array<char, 32> partial_{};
  size_t partialSize_ = 0;
  // Thing counts by type: the numbers the games define (below 4,096) in a table of their
  // own, the rest (ZDoom's, a DEHACKED's) in a small open one. A level has thousands of
  // things of a few dozen kinds.
  static constexpr size_t kDirectTypes = 4096;
  std::array<int32_t, kDirectTypes> directCount_{};
  std::vector<uint16_t> directTypes_;  // the types counted there, in the order first seen
  static constexpr size_t kCountSlots = 256;
  std::array<int32_t, kCountSlots> countedType_{};  // 0: free (type 0 is a direct one)
  std::array<int32_t, kCountSlots> count_{};
  // The slots taken, in the order they were: Take reads and frees only these.
  std::array<uint8_t, kCountSlots> takenSlots_{};
  size_t slotsTaken_ = 0;
  std::map<int, int> moreTypes_;  // those that found the table full
  // UDMF: the text of a block a piece ended within, kept until the block is whole; a
  // block longer than this (or a comment between blocks) is taken for damage.
  TextmapPieces text_{size_t{1} << 20};
  LevelFormat textSpecials_ = LevelFormat::kDoom;  // as the namespace numbers them
  bool textDamaged_ = false;
};

// The facts of a level's things, linedefs and sectors (Hexen-format records for a Hexen
// level), or of its text map where it has one. Records cut short at the end of a lump are
// ignored, as the engines cannot use them.
LevelFacts ReadLevelFacts(const LevelLumps& lumps);
LevelFacts ReadUdmfFacts(std::string_view textmap, TextReading reading = TextReading::kQuick);

}  // namespace cairnmill::slots

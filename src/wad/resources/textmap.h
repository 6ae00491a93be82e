// The parts of a UDMF TEXTMAP (read through wad/textmap_tokens.h) that name resources: texturetop,
// texturemiddle and texturebottom of sidedefs, texturefloor and textureceiling of sectors, and the
// type of things. Only these values are read or rewritten; the rest of the text is kept byte for
// byte.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "wad/resources/level_usage.h"
#include "wad/textmap_tokens.h"

namespace cairnmill::resources {

struct TextmapUsage {
  std::set<std::string> textures;
  std::set<std::string> flats;
  std::set<int> thingTypes;
  bool doomNumbers = false;  // the namespace numbers things as Doom does
};

// The `key = value` assignments of a text map that comes in pieces, each shown with the
// block it lies in: how the readers of what a text map names walk it, with TextmapPieces.
class TextmapAssignments {
 public:
  // Reads the tokens of `text`, showing each assignment to assign(text, key, value), and
  // says how far it has read for good: unless `last`, it stops before a token (or the key
  // of an assignment) that the text may end within, and before a word that the next token
  // may need (a block's name, a key). Throws ResourceFormatError, when `last`, for a
  // string or comment the text ends within. Defined beside its readers, in textmap.cpp.
  template <typename Assign>
  size_t Scan(std::string_view text, bool last, const Assign& assign);
  // The block the assignment shown lies in, in lower case ("" at the top).
  const std::string& Block() const { return block_; }
  // Counts the blocks opened, so each thing is told from the next.
  int BlockNumber() const { return blockNumber_; }

 private:
  std::string block_;
  int blockNumber_ = 0;
  // The kind of the last token read, where the next piece goes on (never an identifier:
  // a piece that ends after one is read again from it).
  TextmapToken::Kind previous_ = TextmapToken::Kind::kEnd;
};

// Reads what a text map names as its bytes come, piece by piece (a piece may end
// anywhere), in one pass over each piece with nothing allocated a token: only a token or
// an assignment that a piece ends within is kept for the next piece.
class TextmapUsageReader {
 public:
  // The next bytes of the text. Throws ResourceFormatError for a string or comment
  // longer than 1 MiB, which no editor writes.
  void Read(std::string_view bytes);
  // The text has ended. Throws ResourceFormatError for an unterminated string or comment.
  void End();
  // What the text named.
  TextmapUsage Take();

 private:
  // A thing block read so far: its type counts once it is spawned at some skill in single
  // player (UDMF's skill and mode keys are false unless set).
  struct ThingBlock {
    int number = 0;
    std::optional<int> type;
    bool skill = false;
    bool single = false;
  };
  size_t Scan(std::string_view text, bool last);
  void Assign(std::string_view text, const TextmapToken& key, const TextmapToken& value);
  void AddName(std::set<std::string>& names, std::array<uint64_t, 64>& recent,
               std::string_view spelled);
  void EndThing();

  TextmapUsage usage_;
  TextmapAssignments assignments_;
  ThingBlock thing_;
  // A level names a few dozen textures and flats thousands of times: the sets are asked
  // only for a name not among those seen lately.
  std::array<uint64_t, 64> recentTextures_{};
  std::array<uint64_t, 64> recentFlats_{};
  TextmapPieces pieces_{size_t{1} << 20};
};

// Renames the textures of sidedefs and the flats of sectors as a text map's bytes come,
// piece by piece (a piece may end anywhere), handing the text on with each renamed value's
// string rewritten and every other byte as it was; nothing is allocated an assignment and
// only what a piece ends within is kept.
class TextmapRenamer {
 public:
  TextmapRenamer(const Renames& textures, const Renames& flats, const LumpSink& sink);
  // The next bytes of the text. Throws ResourceFormatError for a string or comment longer
  // than 1 MiB, which no editor writes.
  void Read(std::span<const uint8_t> bytes);
  // The text has ended. Throws ResourceFormatError for an unterminated string or comment.
  void End();

 private:
  size_t Scan(std::string_view text, bool last);
  const RenameKeys* RenamesOf(std::string_view text, const TextmapToken& key,
                              const TextmapToken& value) const;

  RenameKeys textures_;
  RenameKeys flats_;
  SinkBuffer out_;
  TextmapAssignments assignments_;
  TextmapPieces pieces_{size_t{1} << 20};
};

// Throws ResourceFormatError for an unterminated string or comment.
TextmapUsage ReadTextmapUsage(std::span<const uint8_t> text);

}  // namespace cairnmill::resources

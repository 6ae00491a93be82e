/*
 * Decides, one directory entry at a time, whether a lump still belongs to the current level. Offer
 * picks the test by stage, Take accepts a name and remembers it, and End closes the level for
 * good. The stage only moves forward, from the start through Doom or UDMF lumps to GL nodes and
 * the end, so entries must be offered in directory order.
 */
#include "wad/level_lumps.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cairnmill {

namespace {

// Names are compared whole, up to their first zero byte, and as the editors wrote them.
constexpr std::array<uint64_t, 10> kDoomLumps = {
    ExactKey("THINGS"), ExactKey("LINEDEFS"), ExactKey("SIDEDEFS"), ExactKey("VERTEXES"),
    ExactKey("SEGS"),   ExactKey("SSECTORS"), ExactKey("NODES"),    ExactKey("SECTORS"),
    ExactKey("REJECT"), ExactKey("BLOCKMAP")};
constexpr std::array<uint64_t, 5> kGlLumps = {ExactKey("GL_VERT"), ExactKey("GL_SEGS"),
                                              ExactKey("GL_SSECT"), ExactKey("GL_NODES"),
                                              ExactKey("GL_PVS")};
constexpr uint64_t kTextmap = ExactKey("TEXTMAP");
constexpr uint64_t kEndmap = ExactKey("ENDMAP");

template <size_t N>
bool OneOf(uint64_t key, const std::array<uint64_t, N>& keys) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// A key holds the name's first character in its lowest byte, so the 48-bit mask keeps the first
// six characters. SCRIPT07 passes, while SCRIPT7 fails for want of an eighth character.
bool IsHexenLump(uint64_t key) {
  if (key == ExactKey("BEHAVIOR") || key == ExactKey("SCRIPTS")) return true;
  // SCRIPTnn, as some editors number the script sources.
  return (key & 0xFFFFFFFFFFFF) == ExactKey("SCRIPT") && KeyHasDigitAt(key, 6) &&
         KeyHasDigitAt(key, 7);
}

bool StartsAnotherLevel(const LumpName& lump, uint64_t key) {
  return key == kTextmap || MapName::OfMarker(lump).has_value();
}

}  // namespace

const char* FormatName(LevelFormat format) {
  // There is no default, so a compiler can warn when a new format has no case here.
  switch (format) {
    case LevelFormat::kHexen:
      return "Hexen";
    case LevelFormat::kUdmf:
      return "UDMF";
    case LevelFormat::kDoom:
      break;
  }
  return "Doom";
}

std::optional<LumpRole> LevelLumpRule::Offer(const LumpName& name) {
  switch (stage_) {
    case Stage::kEnded:
      return std::nullopt;
    case Stage::kUdmf:
      return OfferUdmf(name);
    case Stage::kGl:
      return OfferGl(name);
    case Stage::kStart:
      // Only the first entry after the marker can make a level UDMF. A TEXTMAP after Doom lumps
      // fits no test below and ends the level.
      if (ExactKey(name) == kTextmap) {
        stage_ = Stage::kUdmf;
        format_ = LevelFormat::kUdmf;
        return Take(name, LumpRole::kMapLump);
      }
      [[fallthrough]];
    case Stage::kDoom: {
      const uint64_t key = ExactKey(name);
      const bool hexen = IsHexenLump(key);
      if (hexen || OneOf(key, kDoomLumps)) {
        // One such lump is enough, and later Doom lumps do not set the format back.
        if (hexen) format_ = LevelFormat::kHexen;
        stage_ = Stage::kDoom;
        return Take(name, LumpRole::kMapLump);
      }
      break;
    }
    case Stage::kAfterUdmf:
      break;
  }
  // Reached from the start stage too, so GL nodes may follow the marker directly. The name must be
  // that of this level: GL_MAP02 ends MAP01.
  if (map_.NamesGlMarker(name)) {
    stage_ = Stage::kGl;
    glNodes_ = true;
    return Take(name, LumpRole::kGlMarker);
  }
  return End(name, false);
}

std::optional<LumpRole> LevelLumpRule::OfferUdmf(const LumpName& name) {
  const uint64_t key = ExactKey(name);
  if (key == kEndmap) {
    // The stage changes before Take, which would otherwise treat ENDMAP as one of the free names
    // and not remember it.
    stage_ = Stage::kAfterUdmf;
    return Take(name, LumpRole::kMapLump);
  }
  // The next level's start: this one's ENDMAP never came, and the next is not swept in.
  if (StartsAnotherLevel(name, key)) {
    unterminated_ = true;
    return End(name, false);
  }
  return Take(name, LumpRole::kMapLump);
}

std::optional<LumpRole> LevelLumpRule::OfferGl(const LumpName& name) {
  if (OneOf(ExactKey(name), kGlLumps)) return Take(name, LumpRole::kGlLump);
  return End(name, false);
}

std::optional<LumpRole> LevelLumpRule::Take(const LumpName& name, LumpRole role) {
  // Between TEXTMAP and ENDMAP names are not looked at: UDMF puts what it likes there.
  const uint64_t key = ExactKey(name);
  // TEXTMAP arrives with the stage already set to UDMF, so it is singled out to be remembered like
  // a Doom lump. Names between it and ENDMAP may repeat.
  const bool inUdmf = stage_ == Stage::kUdmf && key != kTextmap;
  // Names compare as the engines compare them: up to the first zero byte.
  if (!inUdmf) {
    // A second THINGS is refused here and kept as the repeated lump, even if other bytes follow
    // its first zero byte.
    if (std::find(taken_.begin(), taken_.end(), key) != taken_.end()) return End(name, true);
    if (taken_.empty()) taken_.reserve(16);
    taken_.push_back(key);
  }
  return role;
}

std::optional<LumpRole> LevelLumpRule::End(const LumpName& name, bool ownKind) {
  // The next line overwrites the stage, so this flag is what keeps Complete false afterwards.
  if (stage_ == Stage::kUdmf) unterminated_ = true;
  stage_ = Stage::kEnded;
  if (ownKind) repeated_ = name;
  return std::nullopt;
}

}  // namespace cairnmill

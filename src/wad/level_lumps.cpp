#include "wad/level_lumps.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace cairnmill {

namespace {

constexpr std::array<std::string_view, 10> kDoomLumps = {
    "THINGS",   "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",
    "SSECTORS", "NODES",    "SECTORS",  "REJECT",   "BLOCKMAP"};
constexpr std::array<std::string_view, 5> kGlLumps = {"GL_VERT", "GL_SEGS", "GL_SSECT", "GL_NODES",
                                                      "GL_PVS"};

// The name up to its first zero byte: lump names are compared whole.
std::string_view Name(const LumpName& lump) {
  const std::string_view bytes = NameBytes(lump);
  return bytes.substr(0, bytes.find('\0'));
}

uint64_t ExactKey(const LumpName& lump) {
  uint64_t key = 0;
  for (size_t i = 0; i < lump.size() && lump[i] != '\0'; ++i)
    key |= uint64_t{static_cast<uint8_t>(lump[i])} << (8 * i);
  return key;
}

template <size_t N>
bool OneOf(const LumpName& lump, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), Name(lump)) != names.end();
}

bool IsHexenLump(const LumpName& lump) {
  const std::string_view name = Name(lump);
  if (name == "BEHAVIOR" || name == "SCRIPTS") return true;
  // SCRIPTnn, as some editors number the script sources.
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  return name.size() == 8 && name.substr(0, 6) == "SCRIPT" && digit(name[6]) && digit(name[7]);
}

bool StartsAnotherLevel(const LumpName& lump) {
  return Name(lump) == "TEXTMAP" || MapName::OfMarker(lump).has_value();
}

}  // namespace

const char* FormatName(LevelFormat format) {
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
      if (Name(name) == "TEXTMAP") {
        stage_ = Stage::kUdmf;
        format_ = LevelFormat::kUdmf;
        return Take(name, LumpRole::kMapLump);
      }
      [[fallthrough]];
    case Stage::kDoom: {
      const bool hexen = IsHexenLump(name);
      if (hexen || OneOf(name, kDoomLumps)) {
        if (hexen) format_ = LevelFormat::kHexen;
        stage_ = Stage::kDoom;
        return Take(name, LumpRole::kMapLump);
      }
      break;
    }
    case Stage::kAfterUdmf:
      break;
  }
  if (map_.NamesGlMarker(name)) {
    stage_ = Stage::kGl;
    glNodes_ = true;
    return Take(name, LumpRole::kGlMarker);
  }
  return End(name, false);
}

std::optional<LumpRole> LevelLumpRule::OfferUdmf(const LumpName& name) {
  if (Name(name) == "ENDMAP") {
    stage_ = Stage::kAfterUdmf;
    return Take(name, LumpRole::kMapLump);
  }
  // The next level's start: this one's ENDMAP never came, and the next is not swept in.
  if (StartsAnotherLevel(name)) {
    unterminated_ = true;
    return End(name, false);
  }
  return Take(name, LumpRole::kMapLump);
}

std::optional<LumpRole> LevelLumpRule::OfferGl(const LumpName& name) {
  if (OneOf(name, kGlLumps)) return Take(name, LumpRole::kGlLump);
  return End(name, false);
}

std::optional<LumpRole> LevelLumpRule::Take(const LumpName& name, LumpRole role) {
  // Between TEXTMAP and ENDMAP names are not looked at: UDMF puts what it likes there.
  const bool inUdmf = stage_ == Stage::kUdmf && Name(name) != "TEXTMAP";
  // Names compare as the engines compare them: up to the first zero byte.
  if (!inUdmf) {
    const uint64_t key = ExactKey(name);
    if (std::find(taken_.begin(), taken_.end(), key) != taken_.end()) return End(name, true);
    if (taken_.empty()) taken_.reserve(16);
    taken_.push_back(key);
  }
  return role;
}

std::optional<LumpRole> LevelLumpRule::End(const LumpName& name, bool ownKind) {
  if (stage_ == Stage::kUdmf) unterminated_ = true;
  stage_ = Stage::kEnded;
  if (ownKind) repeated_ = name;
  return std::nullopt;
}

}  // namespace cairnmill

// The parts of a UDMF TEXTMAP (read through wad/textmap_tokens.h) that name resources: texturetop,
// texturemiddle and texturebottom of sidedefs, texturefloor and textureceiling of sectors, and the
// type of things. Only these values are read or rewritten; the rest of the text is kept byte for
// byte.
#pragma once

#include <set>
#include <span>
#include <string>

#include "wad/resources/level_usage.h"

namespace cairnmill::resources {

struct TextmapUsage {
  std::set<std::string> textures;
  std::set<std::string> flats;
  std::set<int> thingTypes;
  bool doomNumbers = false;  // the namespace numbers things as Doom does
};

// Throws ResourceFormatError for an unterminated string or comment.
TextmapUsage ReadTextmapUsage(std::span<const uint8_t> text);
Bytes RewriteTextmapNames(std::span<const uint8_t> text, const Renames& textures,
                          const Renames& flats);

}  // namespace cairnmill::resources

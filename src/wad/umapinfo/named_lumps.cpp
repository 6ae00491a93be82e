/*
 * Walks a document's map entries in order, asks the caller's two lookups about the names given
 * under the picture, music and sky keys, and lists those not found.
 */
#include "wad/umapinfo/named_lumps.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/text.h"

namespace cairnmill::umapinfo {

namespace {

// interbackdrop may name a flat as well as a picture: a lump either way.
constexpr std::array<std::string_view, 7> kLumpKeys{
    "music", "intermusic", "levelpic", "exitpic", "enterpic", "endpic", "interbackdrop"};

}  // namespace

std::vector<std::string> MissingNamedLumps(
    const Document& document, const std::function<bool(const std::string&)>& hasLump,
    const std::function<bool(const std::string&)>& hasTexture) {
  std::vector<std::string> missing;
  for (const MapEntry& entry : document.entries) {
    for (const Property& property : entry.properties) {
      // An empty value list stops here too, so values[0] below exists; an identifier such as
      // `clear` is not taken for a name.
      if (property.values.size() != 1 || property.values[0].kind != Value::Kind::kString) continue;
      // The lookups and the message both get upper case: d_alpha is sought as D_ALPHA.
      const std::string name = UpperCased(property.values[0].text);
      const bool lump =
          std::find(kLumpKeys.begin(), kLumpKeys.end(), property.key) != kLumpKeys.end();
      if (lump && !hasLump(name)) missing.push_back(entry.map + ": " + property.key + " " + name);
      // A sky is sought among textures, not lumps.
      if (property.key == "skytexture" && !hasTexture(name))
        missing.push_back(entry.map + ": skytexture " + name);
    }
  }
  return missing;
}

}  // namespace cairnmill::umapinfo

/*
 * Turns carried resources into the lumps to write, in a fixed order: texture tables with PNAMES,
 * patches, flats, ANIMATED, SWITCHES, music. A table or list that would hide the game's own is
 * written as the game's entries followed by the carried ones. A part with nothing carried adds no
 * lump, so empty input gives an empty list.
 */
#include "wad/resources/resource_output.h"

#include <algorithm>

#include "wad/resources/resource_plan.h"

namespace cairnmill::resources {

namespace {

void AppendTables(const CarriedResources& carried, const ResourceCatalog& iwad,
                  std::vector<OutputLump>& lumps) {
  // Both the patch names and the tables start as copies of the IWAD's, and the carried definitions
  // are then added to them.
  PatchNames pnames(iwad.Pnames());
  std::vector<TextureDefinition> tables[2] = {iwad.Table(1), iwad.Table(2)};
  bool carriedInto[2] = {false, false};
  for (const CarriedTexture& texture : carried.textureDefinitions) {
    // Any table number other than 2 goes to TEXTURE1. Appending at the end leaves the IWAD's
    // textures at their old positions within the table.
    const int index = texture.table == 2 ? 1 : 0;
    tables[index].push_back(texture.definition);
    carriedInto[index] = true;
  }
  // TEXTURE1 is always written: a source's TEXTURE1 replaces the IWAD's in the engines.
  lumps.push_back(OutputLump{"TEXTURE1", EncodeTextureTable(tables[0], pnames)});
  // The IWAD's TEXTURE2 stays valid with the written PNAMES unless something joins it.
  if (carriedInto[1])
    lumps.push_back(OutputLump{"TEXTURE2", EncodeTextureTable(tables[1], pnames)});
  // Encoded after the tables, which are given the same `pnames`, so that any name added during
  // their encoding is included.
  lumps.push_back(OutputLump{"PNAMES", pnames.Encode()});
}

void AppendBlock(const char* start, const char* end, const std::vector<Carried>& entries,
                 std::vector<OutputLump>& lumps) {
  // Without entries the markers are left out too, so no empty block is written.
  if (entries.empty()) return;
  lumps.push_back(OutputLump{start, {}});
  for (const Carried& entry : entries) lumps.push_back(OutputLump{entry.name, entry.content});
  lumps.push_back(OutputLump{end, {}});
}

// Searches the growing result and not just the game's list, so a record carried twice is added
// once: game A, B with carried B, C, C gives A, B, C. The order of both inputs is kept, which
// matters where position carries meaning.
template <typename Record>
std::vector<Record> GameFirst(const std::vector<Record>& game, const std::vector<Record>& carried) {
  std::vector<Record> all = game;
  for (const Record& record : carried) {
    if (std::find(all.begin(), all.end(), record) == all.end()) all.push_back(record);
  }
  return all;
}

}  // namespace

std::vector<OutputLump> WriteResourceLumps(const CarriedResources& carried,
                                           const ResourceCatalog* iwad) {
  std::vector<OutputLump> lumps;
  // Carried textures extend the IWAD's tables, so without an IWAD no texture table or PNAMES is
  // written.
  if (!carried.textureDefinitions.empty() && iwad != nullptr) AppendTables(carried, *iwad, lumps);
  AppendBlock("PP_START", "PP_END", carried.patches, lumps);
  AppendBlock("FF_START", "FF_END", carried.flats, lumps);
  // A written ANIMATED or SWITCHES replaces the game's list: the game's comes first.
  if (!carried.animations.empty()) {
    // An IWAD without an ANIMATED lump, or no IWAD at all, makes the built-in list the starting
    // point. SWITCHES below follows the same rule.
    const bool own = iwad != nullptr && iwad->HasAnimated();
    lumps.push_back(OutputLump{
        "ANIMATED", EncodeAnimated(GameFirst(own ? iwad->Animated() : BuiltInAnimations(),
                                             carried.animations))});
  }
  if (!carried.switches.empty()) {
    const bool own = iwad != nullptr && iwad->HasSwitches();
    lumps.push_back(OutputLump{
        "SWITCHES",
        EncodeSwitches(GameFirst(own ? iwad->Switches() : BuiltInSwitches(), carried.switches))});
  }
  // Music lumps get no markers around them, and ScanNamespaces finds them as loose lumps, since
  // the flat block before them is closed.
  for (const CarriedMusic& music : carried.music) {
    lumps.push_back(OutputLump{music.name, music.bytes});
  }
  return lumps;
}

}  // namespace cairnmill::resources

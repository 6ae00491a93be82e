// Resource lumps for tests, written field by field from the format's description and
// independently of the code under test: PNAMES, TEXTURE1/2, flats, map lumps.
#pragma once

#include <string>
#include <vector>

#include "support/wad_fixture.h"
#include "wad/resources/level_usage.h"
#include "wad/resources/resource_plan.h"
#include "wad/resources/wad_index.h"

namespace cairnmill::testing {

// Turns short lists of names and numbers into the byte strings of Doom resource and map lumps,
// with no check that they agree with each other. A texture refers to its patches by position in
// the list given to PnamesLump, while sides and sectors refer to textures and flats by name.
// DoomLevel joins the map lumps into one level for a WAD. The last functions go the other way,
// picking a level's lumps out of an indexed WAD and finding lumps in a finished plan for a test to
// compare.
inline std::string PnamesLump(const std::vector<std::string>& names) {
  std::string lump = Int32Bytes(static_cast<int32_t>(names.size()));
  for (const std::string& name : names) lump += NameField(name);
  return lump;
}

// The index comes first here, so {2, 8, 0} is patch 2 at x 8, y 0; the lump itself stores x and y
// before the index.
struct TestPlacement {
  int patchIndex = 0;
  int x = 0;
  int y = 0;
};
struct TestTexture {
  std::string name;
  int width = 64;
  int height = 128;
  std::vector<TestPlacement> patches;
};

inline std::string TextureLump(const std::vector<TestTexture>& textures) {
  std::string head = Int32Bytes(static_cast<int32_t>(textures.size()));
  std::string body;
  // Offsets count from the start of the lump, past the count and one 4-byte offset per texture.
  // With two textures start is 12; a first texture with one patch takes 22 + 10 bytes, so the
  // second begins at 44.
  const size_t start = 4 + 4 * textures.size();
  for (const TestTexture& texture : textures) {
    // Taken before the texture is appended, while body.size() is still the place where it will
    // begin.
    head += Int32Bytes(static_cast<int32_t>(start + body.size()));
    body += NameField(texture.name) + Int32Bytes(0) + Int16Bytes(texture.width) +
            Int16Bytes(texture.height) + Int32Bytes(0) +
            Int16Bytes(static_cast<int>(texture.patches.size()));
    for (const TestPlacement& p : texture.patches) {
      body += Int16Bytes(p.x) + Int16Bytes(p.y) + Int16Bytes(p.patchIndex) + Int16Bytes(1) +
              Int16Bytes(0);
    }
  }
  return head + body;
}

// A flat of 4096 bytes of one colour.
inline std::string FlatLump(char colour) {
  return std::string(4096, colour);
}

// "-" is the format's name for no texture, so a test fills in just the parts it is about.
struct TestSide {
  std::string upper = "-", lower = "-", middle = "-";
};
inline std::string SidedefsLump(const std::vector<TestSide>& sides) {
  std::string lump;
  for (const TestSide& side : sides) {
    // The last field puts each side in sector 0, so a level with sides needs at least one sector.
    lump += Int16Bytes(0) + Int16Bytes(0) + NameField(side.upper) + NameField(side.lower) +
            NameField(side.middle) + Int16Bytes(0);
  }
  return lump;
}

struct TestSector {
  std::string floor, ceiling;
};
inline std::string SectorsLump(const std::vector<TestSector>& sectors) {
  std::string lump;
  for (const TestSector& sector : sectors) {
    lump += Int16Bytes(0) + Int16Bytes(128) + NameField(sector.floor) + NameField(sector.ceiling) +
            Int16Bytes(160) + Int16Bytes(0) + Int16Bytes(0);
  }
  return lump;
}

inline std::string DoomThingsLump(const std::vector<int>& types) {
  std::string lump;
  for (const int type : types) {
    lump += Int16Bytes(0) + Int16Bytes(0) + Int16Bytes(90) + Int16Bytes(type) + Int16Bytes(7);
  }
  return lump;
}

// A Doom-format level: marker, THINGS, LINEDEFS, SIDEDEFS, VERTEXES, SECTORS.
inline std::vector<TestLump> DoomLevel(const std::string& marker,
                                       const std::vector<TestSide>& sides,
                                       const std::vector<TestSector>& sectors,
                                       const std::vector<int>& things = {1}) {
  return {{marker, ""},
          {"THINGS", DoomThingsLump(things)},
          {"LINEDEFS", std::string(14, '\0')},
          {"SIDEDEFS", SidedefsLump(sides)},
          {"VERTEXES", std::string(8, '\0')},
          {"SECTORS", SectorsLump(sectors)}};
}

// The map lumps that name resources, read from the lumps after a level's marker up to
// its BLOCKMAP or ENDMAP.
inline resources::LevelLumps LevelLumpsAfter(const resources::WadIndex& wad,
                                             const std::string& marker) {
  resources::LevelLumps lumps;
  const auto& all = wad.Lumps();
  // The marker must be in the WAD, as the lookup is dereferenced unchecked. The scan starts just
  // past it, and a repeated name replaces the bytes read earlier.
  for (size_t i = *wad.FindLast(marker) + 1; i < all.size(); ++i) {
    const std::string& name = all[i].name;
    if (name == "THINGS") lumps.things = wad.Read(i);
    if (name == "SIDEDEFS") lumps.sidedefs = wad.Read(i);
    if (name == "SECTORS") lumps.sectors = wad.Read(i);
    if (name == "BEHAVIOR") lumps.format = LevelFormat::kHexen;
    if (name == "TEXTMAP") {
      lumps.textmap = wad.Read(i);
      lumps.format = LevelFormat::kUdmf;
    }
    // DoomLevel writes neither name, so its scan runs on to the end of the directory; put such a
    // level last.
    if (name == "BLOCKMAP" || name == "ENDMAP") break;
  }
  return lumps;
}

// The names of a plan's lumps in order, and one lump's bytes.
inline std::vector<std::string> PlanLumpNames(const resources::ResourcePlan& plan) {
  std::vector<std::string> names;
  for (const resources::OutputLump& lump : plan.lumps) names.push_back(lump.name);
  return names;
}
// Gives the first lump of that name, by reference into the plan, which must outlive the result. A
// missing name fails the test but lets it run on with empty bytes.
inline const Bytes& PlanLump(const resources::ResourcePlan& plan, const std::string& name) {
  for (const resources::OutputLump& lump : plan.lumps) {
    if (lump.name == name) return lump.bytes;
  }
  ADD_FAILURE() << "no lump " << name;
  // Static, so that the returned reference stays valid after the call.
  static const Bytes none;
  return none;
}

}  // namespace cairnmill::testing

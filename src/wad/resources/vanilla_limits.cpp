/*
 * Measures a level, and separately a whole WAD, against the limits of the original executables and
 * words each excess as a message; an empty list means these checks found none. The level checks
 * need only lump sizes from the directory and the usage gathered beforehand, while the pack checks
 * read and parse the lumps themselves. A last function collects thing numbers from DEHACKED lumps.
 * No state is kept between calls.
 */
#include "wad/resources/vanilla_limits.h"

#include <set>
#include <string_view>

#include "platform/text.h"
#include "wad/map_records.h"
#include "wad/resources/animations.h"
#include "wad/wad_format.h"

namespace cairnmill::resources {

namespace {

// An absent lump counts as 0 records, so it passes every limit. The division drops a partial
// record at the end: 10 bytes of 4-byte records count as 2.
size_t Records(const SourceLevel& level, std::string_view name, size_t record) {
  const WadDirectoryEntry* entry = level.Lump(name);
  return entry == nullptr ? 0 : static_cast<size_t>(entry->lumpSize) / record;
}

std::string Over(size_t count, const char* what, size_t limit) {
  return std::to_string(count) + " " + what + ", more than the original executables' " +
         std::to_string(limit);
}

}  // namespace

std::vector<std::string> LevelLimitProblems(const SourceLevel& level, const LevelUsage& usage,
                                            Game game) {
  // The counts below divide by the Doom format's record sizes, so a level in another format gets
  // this one message and no others.
  if (level.format != LevelFormat::kDoom)
    return {std::string("a ") + FormatName(level.format) +
            "-format level, which the original executables cannot play"};
  std::vector<std::string> problems;
  const struct {
    const char* lump;
    size_t record;
    const char* what;
  } counted[] = {{"LINEDEFS", kDoomRecords.lineSize, "linedefs"},
                 {"SIDEDEFS", kSidedefSize, "sidedefs"},
                 {"VERTEXES", kVertexSize, "vertexes"}};
  for (const auto& c : counted) {
    const size_t count = Records(level, c.lump, c.record);
    // A count equal to the limit still passes.
    if (count > kVanillaMaxRecords) problems.push_back(Over(count, c.what, kVanillaMaxRecords));
  }
  if (const WadDirectoryEntry* blockmap = level.Lump("BLOCKMAP");
      blockmap != nullptr && static_cast<size_t>(blockmap->lumpSize) > kVanillaMaxBlockmap) {
    problems.push_back("a BLOCKMAP of " +
                       Over(static_cast<size_t>(blockmap->lumpSize), "bytes", kVanillaMaxBlockmap));
  }
  if (game == Game::kDoom && usage.thingsChecked) {
    std::string doom2;
    for (const int type : usage.thingTypes) {
      // Numbers that neither game defines are passed over here; only those Doom II adds are
      // listed, joined into one message.
      if (GameDefinesThing(Game::kDoom2, type) && !GameDefinesThing(Game::kDoom, type))
        doom2 += (doom2.empty() ? "" : ", ") + std::to_string(type);
    }
    if (!doom2.empty()) problems.push_back("Doom II thing types " + doom2 + " under a Doom IWAD");
  }
  return problems;
}

std::vector<std::string> PackLimitProblems(const WadIndex& wad) {
  std::vector<std::string> problems;
  if (const auto animated = wad.FindLast("ANIMATED")) {
    const size_t count = ParseAnimated(wad.Read(*animated)).size();
    if (count > kVanillaMaxAnims)
      problems.push_back("ANIMATED: " + Over(count, "animations", kVanillaMaxAnims) +
                         " (MAXANIMS)");
  }
  if (const auto switches = wad.FindLast("SWITCHES")) {
    const size_t count = ParseSwitches(wad.Read(*switches)).size();
    if (count > kVanillaMaxSwitches)
      problems.push_back("SWITCHES: " + Over(count, "switch pairs", kVanillaMaxSwitches) +
                         " (MAXSWITCHES)");
  }
  return problems;
}

// Goes through every DEHACKED lump, not just the last as for ANIMATED and SWITCHES. Numbers ascend
// within a lump, and one found in two lumps appears twice.
std::vector<int> DehackedThingNumbers(const WadIndex& wad) {
  std::vector<int> numbers;
  for (size_t i = 0; i < wad.Lumps().size(); ++i) {
    if (wad.Lumps()[i].name != "DEHACKED") continue;
    const Bytes bytes = wad.Read(i);
    // The qualifier is needed: this function's own name hides the outer one that takes text.
    const std::set<int> patched = cairnmill::DehackedThingNumbers(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    numbers.insert(numbers.end(), patched.begin(), patched.end());
  }
  return numbers;
}

}  // namespace cairnmill::resources

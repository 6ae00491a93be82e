/*
 * Sets what levels use against what WADs provide, either to print what a pack's levels lack or to
 * count resources for a listing. Both jobs build an index and a catalogue, then walk the levels,
 * turning each one's lumps into a usage record. They part ways on a malformed level: the count
 * notes the error in that level's row and goes on, while the check lets the exception end it.
 */
#include "cli/resource_report.h"

#include <cstdio>
#include <set>

#include "platform/safe_text.h"
#include "wad/resources/music_names.h"
#include "wad/resources/resource_check.h"
#include "wad/resources/resource_pool.h"
#include "wad/resources/wad_levels.h"
#include "wad/source_wad.h"

namespace cairnmill::cli {

namespace resources = cairnmill::resources;

namespace {

void RequireIwadMagic(bool iwad, const std::string& shown) {
  if (!iwad) {
    throw resources::ResourceError(shown + " is not an IWAD (--iwad names the game's main file)");
  }
}

}  // namespace

void RequireIwad(const SourceLevels& iwad, const std::string& shown) {
  // The two WAD magics, IWAD and PWAD, differ only in their first letter.
  RequireIwadMagic(iwad.Source().Header().magic[0] == 'I', shown);
}

int CheckPack(const std::string& path, const std::string& shown, const std::string& iwadPath,
              const std::string& iwadShown) {
  const resources::WadIndex iwadIndex(iwadPath);
  RequireIwadMagic(iwadIndex.Iwad(), iwadShown);
  const resources::ResourceCatalog iwad(iwadIndex);
  const resources::WadIndex pack(path);
  // The IWAD's catalogue has to exist by now, because the pack's is built with its patch names.
  const resources::ResourceCatalog packCatalog(pack, &iwad.Pnames());
  const resources::ProvidedResources provided = resources::ProvidedBy(packCatalog, iwad);
  const std::vector<resources::WadLevel> levels = resources::LevelsOf(pack);
  size_t lacking = 0;
  for (const resources::WadLevel& level : levels) {
    const resources::LevelUsage usage =
        resources::ReadUsage(resources::ReadLevelLumps(pack, level));
    const resources::MissingResources missing = resources::FindMissing(usage, provided);
    if (missing.Empty()) continue;
    // Counts levels, not resources: a level that lacks five textures adds one.
    ++lacking;
    std::printf("%s: %s: missing %s\n", QuotedName(shown).c_str(), level.map.Text().c_str(),
                SafeText(resources::DescribeMissing(missing)).c_str());
  }
  std::printf("%s: %zu levels checked against %s, %zu lacking\n", QuotedName(shown).c_str(),
              levels.size(), QuotedName(iwadShown).c_str(), lacking);
  // A file without levels lacks nothing, so it reports 0 levels checked and returns 0.
  return lacking == 0 ? 0 : 1;
}

std::string LevelResources::Column() const {
  if (!error.empty()) return "  resources not counted (" + error + ")";
  // A level that draws with nothing (a test's, a stub) has nothing to say here.
  if (textures == 0 && flats == 0) return "";
  // The fixed text takes 33 characters, which leaves 62 for the digits of the four counts;
  // snprintf cuts a longer line instead of running past the buffer.
  char text[96];
  std::snprintf(text, sizeof text, "  %zu textures (%zu own), %zu flats (%zu own)", textures,
                ownTextures, flats, ownFlats);
  return text;
}

std::vector<LevelResources> ResourceCounts(const std::string& path) {
  const resources::WadIndex wad(path);
  const resources::ResourceCatalog catalog(wad);
  std::vector<LevelResources> counted;
  for (const resources::WadLevel& level : resources::LevelsOf(wad)) {
    // The row is added before the level is read, so a level that fails still keeps its place and
    // the rows stay in directory order. Its music count, set before the try, survives the failure
    // too.
    LevelResources& row = counted.emplace_back();
    const std::optional<std::string> track = resources::MusicLumpFor(level.map.Text());
    row.music = track && catalog.LooseLump(*track) ? 1 : 0;
    resources::LevelUsage usage;
    try {
      usage = resources::ReadUsage(resources::ReadLevelLumps(wad, level));
    } catch (const resources::ResourceFormatError& error) {
      // One odd level does not keep the others from being counted.
      row.error = error.what();
      continue;
    }
    const resources::OwnResourceCounts counts = resources::CountOwnResources(usage, catalog);
    row.textures = counts.textures;
    row.ownTextures = counts.ownTextures;
    row.flats = counts.flats;
    row.ownFlats = counts.ownFlats;
    // A set, so that a shared patch counts once: textures made of A and B and of B and C give 3.
    // Textures the WAD does not define are not found in its catalogue and add nothing.
    std::set<std::string> patches;
    for (const std::string& name : usage.textures) {
      if (const resources::TextureDefinition* texture = catalog.FindTexture(name)) {
        for (const resources::PatchPlacement& placement : texture->patches)
          patches.insert(placement.patch);
      }
    }
    row.patches = patches.size();
  }
  return counted;
}

}  // namespace cairnmill::cli

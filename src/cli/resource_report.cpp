#include "cli/resource_report.h"

#include <cstdio>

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
  RequireIwadMagic(iwad.Source().Header().magic[0] == 'I', shown);
}

int CheckPack(const std::string& path, const std::string& shown, const std::string& iwadPath,
              const std::string& iwadShown) {
  const resources::WadIndex iwadIndex(iwadPath);
  RequireIwadMagic(iwadIndex.Iwad(), iwadShown);
  const resources::ResourceCatalog iwad(iwadIndex);
  const resources::WadIndex pack(path);
  const resources::ResourceCatalog packCatalog(pack, &iwad.Pnames());
  const resources::ProvidedResources provided = resources::ProvidedBy(packCatalog, iwad);
  const std::vector<resources::WadLevel> levels = resources::LevelsOf(pack);
  size_t lacking = 0;
  for (const resources::WadLevel& level : levels) {
    const resources::LevelUsage usage =
        resources::ReadUsage(resources::ReadLevelLumps(pack, level));
    const resources::MissingResources missing = resources::FindMissing(usage, provided);
    if (missing.Empty()) continue;
    ++lacking;
    std::printf("%s: %s: missing %s\n", shown.c_str(), level.map.Text().c_str(),
                resources::DescribeMissing(missing).c_str());
  }
  std::printf("%s: %zu levels checked against %s, %zu lacking\n", shown.c_str(), levels.size(),
              iwadShown.c_str(), lacking);
  return lacking == 0 ? 0 : 1;
}

std::vector<std::string> ResourceColumns(const std::string& path) {
  const resources::WadIndex wad(path);
  const resources::ResourceCatalog catalog(wad);
  std::vector<std::string> columns;
  for (const resources::WadLevel& level : resources::LevelsOf(wad)) {
    resources::LevelUsage usage;
    try {
      usage = resources::ReadUsage(resources::ReadLevelLumps(wad, level));
    } catch (const resources::ResourceFormatError& error) {
      // One odd level does not keep the others from being counted.
      columns.push_back(std::string("  resources not counted (") + error.what() + ")");
      continue;
    }
    const resources::OwnResourceCounts counts = resources::CountOwnResources(usage, catalog);
    // A level that draws with nothing (a test's, a stub) has nothing to say here.
    if (counts.textures == 0 && counts.flats == 0) {
      columns.emplace_back();
      continue;
    }
    char text[96];
    std::snprintf(text, sizeof text, "  %zu textures (%zu own), %zu flats (%zu own)",
                  counts.textures, counts.ownTextures, counts.flats, counts.ownFlats);
    columns.push_back(text);
  }
  return columns;
}

}  // namespace cairnmill::cli

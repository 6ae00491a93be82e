#include "cli/resource_report.h"

#include <cstdio>
#include <set>

#include "wad/resources/resource_check.h"
#include "wad/resources/resource_pool.h"
#include "wad/resources/vanilla_limits.h"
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

namespace {

// What one level of a checked pack lacks: the resources neither the game nor the pack
// provides, and with --vanilla what the original executables cannot take.
std::vector<std::string> LevelProblems(const resources::MissingResources& found,
                                       const resources::LevelUsage& usage,
                                       const resources::WadLevel& level,
                                       const resources::ProvidedResources& provided,
                                       const std::set<int>& dehacked, bool vanilla) {
  resources::MissingResources missing = found;
  std::vector<int> patched;
  std::erase_if(missing.thingTypes, [&](int type) {
    const bool doom2 = vanilla && provided.game == resources::Game::kDoom &&
                       resources::GameDefinesThing(resources::Game::kDoom2, type);
    const bool fromPatch = dehacked.contains(type);
    if (fromPatch && !doom2) patched.push_back(type);
    return doom2 || fromPatch;  // said below, or defined by the pack's patch
  });
  std::vector<std::string> problems;
  if (!missing.Empty()) problems.push_back("missing " + resources::DescribeMissing(missing));
  if (!vanilla) return problems;
  for (std::string& limit : resources::LevelLimitProblems(level, usage, provided.game))
    problems.push_back("vanilla: " + limit);
  if (!patched.empty()) {
    std::string types;
    for (const int type : patched) types += (types.empty() ? "" : ", ") + std::to_string(type);
    problems.push_back("vanilla: thing types " + types +
                       " need the pack's DEHACKED, which the original executables do not "
                       "read (apply it to the executable)");
  }
  return problems;
}

}  // namespace

int CheckPack(const std::string& path, const std::string& shown, const std::string& iwadPath,
              const std::string& iwadShown, bool vanilla) {
  const resources::WadIndex iwadIndex(iwadPath);
  RequireIwadMagic(iwadIndex.Iwad(), iwadShown);
  const resources::ResourceCatalog iwad(iwadIndex);
  const resources::WadIndex pack(path);
  const resources::ResourceCatalog packCatalog(pack, &iwad.Pnames());
  const resources::ProvidedResources provided = resources::ProvidedBy(packCatalog, iwad);
  const std::vector<int> numbers = resources::DehackedThingNumbers(pack);
  const std::set<int> dehacked(numbers.begin(), numbers.end());
  const std::vector<resources::WadLevel> levels = resources::LevelsOf(pack);
  size_t lacking = 0;
  for (const resources::WadLevel& level : levels) {
    const resources::LevelUsage usage =
        resources::ReadUsage(resources::ReadLevelLumps(pack, level));
    const std::vector<std::string> problems = LevelProblems(
        resources::FindMissing(usage, provided), usage, level, provided, dehacked, vanilla);
    if (problems.empty()) continue;
    ++lacking;
    for (const std::string& problem : problems)
      std::printf("%s: %s: %s\n", shown.c_str(), level.map.Text().c_str(), problem.c_str());
  }
  const std::vector<std::string> packProblems =
      vanilla ? resources::PackLimitProblems(pack) : std::vector<std::string>{};
  for (const std::string& problem : packProblems)
    std::printf("%s: vanilla: %s\n", shown.c_str(), problem.c_str());
  std::printf("%s: %zu levels checked against %s, %zu lacking\n", shown.c_str(), levels.size(),
              iwadShown.c_str(), lacking);
  return lacking == 0 && packProblems.empty() ? 0 : 1;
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

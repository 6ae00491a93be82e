#include "cli/resource_report.h"

#include <cstdio>
#include <set>

#include "wad/resources/resource_check.h"
#include "wad/resources/resource_pool.h"
#include "wad/resources/vanilla_limits.h"
#include "wad/resources/wad_levels.h"
#include "wad/source_wad.h"
#include "wad/umapinfo/named_lumps.h"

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

// What the pack's UMAPINFO names that neither the pack nor the IWAD holds, or why the
// lump cannot be read.
std::vector<std::string> UmapinfoProblems(const resources::WadIndex& pack,
                                          const resources::WadIndex& iwad,
                                          const resources::ProvidedResources& provided) {
  const auto lump = pack.FindLast("UMAPINFO");
  if (!lump) return {};
  const resources::Bytes bytes = pack.Read(*lump);
  const umapinfo::ParseOutcome parsed = umapinfo::Parse(std::string(bytes.begin(), bytes.end()));
  if (!parsed.document) return {"UMAPINFO cannot be read: " + parsed.error.Describe()};
  std::vector<std::string> problems;
  const auto hasLump = [&](const std::string& name) {
    return pack.FindLast(name).has_value() || iwad.FindLast(name).has_value();
  };
  const auto hasTexture = [&](const std::string& name) { return provided.textures.contains(name); };
  for (const std::string& missing :
       umapinfo::MissingNamedLumps(*parsed.document, hasLump, hasTexture))
    problems.push_back("UMAPINFO: " + missing + " is in neither the pack nor the IWAD");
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
  std::vector<std::string> packProblems = UmapinfoProblems(pack, iwadIndex, provided);
  if (vanilla) {
    for (std::string& problem : resources::PackLimitProblems(pack))
      packProblems.push_back("vanilla: " + problem);
  }
  for (const std::string& problem : packProblems)
    std::printf("%s: %s\n", shown.c_str(), problem.c_str());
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

#include "cli/file_naming.h"

#include <map>

#include "platform/case_twin.h"
#include "platform/dos_names.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/wad_files.h"
#include "wad/wad_names.h"

namespace cairnmill::cli {

namespace {

// The file DOS would find for a name: the path itself when it exists, otherwise the file
// of another case or 8.3 alias, so "doom" finds doom.wad.
std::string ResolveDosStyle(const std::string& path, const FileNaming& naming,
                            const std::string& leftOut) {
  if (PathExists(path) || path.find(' ') != std::string::npos) return path;
  // A working directory that is gone has no entries to match; resolving against another
  // directory would read or replace a file the user did not name.
  if (naming.workingDirectory.empty()) return path;
  const std::string resolved = ResolveDosPath(naming.workingDirectory, path, leftOut);
  return PathExists(resolved) ? resolved : path;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

NamedFile NameFile(const FileNaming& naming, const std::string& given, const std::string& folder) {
  const std::string joined =
      folder.empty() || given.starts_with('/') ? given : JoinPath(folder, given);
  if (!naming.dosNames) return NamedFile{joined, joined};
  const std::string tidy = TidyWadPath(joined);
  return NamedFile{ResolveDosStyle(tidy, naming, ""), tidy};
}

NamedFile NameFileBeside(const FileNaming& naming, const std::string& given,
                         const std::string& leftOut) {
  if (!naming.dosNames) return NameFile(naming, given);
  const std::string tidy = TidyWadPath(given);
  return NamedFile{ResolveDosStyle(tidy, naming, leftOut), tidy};
}

std::optional<std::string> CaseTwinOf(const std::string& path) {
  if (PathExists(path)) return std::nullopt;
  const std::string folder = FolderOf(path);
  const std::optional<std::string> twin = CaseTwinIn(folder, BaseName(path));
  if (!twin) return std::nullopt;
  return JoinPath(folder, *twin);
}

void SettleSourceNames(pack::PackRecipe& recipe, const FileNaming& naming) {
  if (naming.dosNames && !recipe.toStandardOutput) {
    const std::string& output = recipe.output.path;
    const std::string leftOut =
        NormalisePath(output.starts_with('/') ? output : JoinPath(naming.workingDirectory, output));
    for (pack::PackSlot& slot : recipe.slots) {
      slot.file = NameFileBeside(naming, slot.file.shown, leftOut);
    }
  }
  std::map<std::string, std::string> pathOf;   // place: the first path that leads there
  std::map<std::string, std::string> placeOf;  // path: where it leads, looked up once
  for (pack::PackSlot& slot : recipe.slots) {
    auto [known, added] = placeOf.try_emplace(slot.file.path);
    if (added) known->second = FilePlace(slot.file.path);
    const std::string& place = known->second;
    if (place.empty()) continue;
    slot.file.path = pathOf.try_emplace(place, slot.file.path).first->second;
  }
}

}  // namespace cairnmill::cli

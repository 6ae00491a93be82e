// What a path's parts say, the same on every system: only the separators differ.
#include <string>
#include <vector>

#include "platform/paths.h"

namespace cairnmill {

std::string FolderOf(std::string_view path) {
  const size_t slash = path.find_last_of(kPathSeparators);
  if (slash == std::string_view::npos) return "";
  // A separator at index 0 is the root itself and is kept: "/a" gives "/", while "/a/b" gives
  // "/a".
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

std::string NormalisePath(std::string_view absolutePath) {
  // A stack of the parts kept so far, as views into absolutePath: "/a/./b/../c/" leaves a and c,
  // giving "/a/c".
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= absolutePath.size()) {
    size_t end = absolutePath.find_first_of(kPathSeparators, start);
    if (end == std::string_view::npos) end = absolutePath.size();
    const std::string_view part = absolutePath.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string_view part : parts) path += "/" + std::string(part);
  return path.empty() ? "/" : path;
}

std::string NearestExistingDirectory(std::string_view absolutePath) {
  // Normalising first bounds the climb: each "/.." added below then removes exactly one part, so
  // the loop ends at "/" at the latest, which is returned untested.
  std::string path = NormalisePath(absolutePath);
  while (path != "/" && !IsDirectory(path)) path = NormalisePath(path + "/..");
  return path;
}

}  // namespace cairnmill

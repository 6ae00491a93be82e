#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace cairnmill {

std::string JoinPath(const std::string& directory, std::string_view part) {
  if (directory.empty() || directory.back() == '/') return directory + std::string(part);
  return directory + "/" + std::string(part);
}

std::string NormalisePath(std::string_view absolutePath) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= absolutePath.size()) {
    size_t end = absolutePath.find('/', start);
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
  std::string path = NormalisePath(absolutePath);
  while (path != "/" && !IsDirectory(path)) path = NormalisePath(path + "/..");
  return path;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CanChangeDirectoryTo(const std::string& path) {
  return IsDirectory(path) && faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace cairnmill

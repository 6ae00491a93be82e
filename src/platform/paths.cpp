#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace cairnmill {

std::string JoinPath(const std::string& directory, std::string_view part) {
  if (directory.empty() || directory.back() == '/') return directory + std::string(part);
  return directory + "/" + std::string(part);
}

std::optional<std::string> RootNamedBy(std::string_view) {
  return std::nullopt;
}

std::string FilePlace(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    return "inode " + std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
  }
  // A name not made yet: its folder by what it is, so a bind mount or another spelling of
  // the folder leads to the same place.
  const std::string folder = FolderOf(path);
  struct stat folderInfo {};
  if (stat(folder.empty() ? "." : folder.c_str(), &folderInfo) != 0) return "";
  return "name " + std::to_string(folderInfo.st_dev) + ":" + std::to_string(folderInfo.st_ino) +
         "/" + path.substr(path.rfind('/') + 1);
}

std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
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

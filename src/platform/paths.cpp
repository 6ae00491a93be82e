#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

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

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool CanChangeDirectoryTo(const std::string& path) {
  // AT_EACCESS checks with the effective user and group, as chdir does; the default would use the
  // real ones.
  return IsDirectory(path) && faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) == 0;
}

}  // namespace cairnmill

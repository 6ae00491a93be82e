#include "platform/case_twin.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "platform/text.h"

namespace cairnmill {

namespace {

bool SameButForCase(std::string_view a, const char* b) {
  const size_t length = std::strlen(b);
  if (length != a.size()) return false;
  for (size_t i = 0; i < length; ++i) {
    if (UpperCased(a[i]) != UpperCased(b[i])) return false;
  }
  return true;
}

// A regular file or a directory, as the entry's kind in the folder says, or its target's
// where the folder does not tell (a link, a file system without entry kinds).
bool IsFileOrFolder(int folder, const dirent& entry) {
  if (entry.d_type == DT_REG || entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  if (fstatat(folder, entry.d_name, &info, 0) != 0) return false;
  return S_ISREG(info.st_mode) || S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> CaseTwinIn(const std::string& folder, std::string_view name) {
  const int descriptor =
      open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  DIR* const names = fdopendir(descriptor);
  if (names == nullptr) {
    close(descriptor);
    return std::nullopt;
  }
  std::optional<std::string> twin;
  while (const dirent* entry = readdir(names)) {
    if (entry->d_name[0] == '.' || !SameButForCase(name, entry->d_name)) continue;
    if (name == entry->d_name || !IsFileOrFolder(descriptor, *entry)) continue;
    if (!twin || std::strcmp(entry->d_name, twin->c_str()) < 0) twin = entry->d_name;
  }
  closedir(names);
  return twin;
}

}  // namespace cairnmill

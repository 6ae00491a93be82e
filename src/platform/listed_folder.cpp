#include "platform/listed_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace cairnmill {

namespace {

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

// What a stat relative to the open directory tells of one of its entries; nullopt when it
// is gone or is neither a regular file nor a directory.
std::optional<EntryDetails> DetailsAt(int directory, const char* name) {
  struct stat info {};
  if (fstatat(directory, name, &info, 0) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return std::nullopt;
  const bool isDirectory = S_ISDIR(info.st_mode);
  return EntryDetails{isDirectory, isDirectory ? 0 : static_cast<uint64_t>(info.st_size),
                      info.st_mtime};
}

}  // namespace

const EntryDetails& FolderRead::DetailsOf(uint32_t place) const {
  return std::lower_bound(details.begin(), details.end(), place,
                          [](const auto& held, uint32_t wanted) { return held.first < wanted; })
      ->second;
}

ListedFolder::ListedFolder(const std::string& path)
    : ListedFolder(path, open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

ListedFolder::~ListedFolder() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::unique_ptr<ListedFolder> ListedFolder::ForAnotherThread() const {
  // Threads that stat through one descriptor contend for its count in the kernel.
  const int own = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (own < 0) return nullptr;
  return std::unique_ptr<ListedFolder>(new ListedFolder(path_, own));
}

// The kind of each entry comes from the directory itself (the kernel's d_type), with a
// stat only where it does not tell.
std::optional<FolderRead> ListedFolder::Read(std::string_view leftOut) const {
  const int listed = descriptor_ >= 0 ? dup(descriptor_) : -1;
  DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr;
  if (dir == nullptr) {
    if (listed >= 0) close(listed);
    return std::nullopt;
  }
  const std::unique_ptr<DIR, DirCloser> closer(dir);
  FolderRead read;
  while (const dirent* found = readdir(dir)) {
    const std::string_view name = found->d_name;
    if (name.front() == '.' || name == leftOut) continue;  // hidden, and "." and ".."
    FoundEntry entry{read.names.size(), static_cast<uint32_t>(name.size())};
    if (found->d_type == DT_REG || found->d_type == DT_DIR) {
      entry.isDirectory = found->d_type == DT_DIR;
    } else if (found->d_type == DT_LNK || found->d_type == DT_UNKNOWN) {
      // What a link points to, or what a file system that keeps no type holds.
      const std::optional<EntryDetails> details = DetailsAt(descriptor_, found->d_name);
      if (!details) continue;
      entry.isDirectory = details->isDirectory;
      entry.detailsRead = true;
      read.details.emplace_back(static_cast<uint32_t>(read.entries.size()), *details);
    } else {
      continue;  // devices, pipes, sockets
    }
    read.names.append(name);
    read.entries.push_back(entry);
  }
  return read;
}

std::optional<EntryDetails> ListedFolder::DetailsOf(const std::string& name) const {
  if (descriptor_ < 0) return std::nullopt;
  return DetailsAt(descriptor_, name.c_str());
}

std::optional<std::time_t> ListedFolder::Modified() const {
  struct stat info {};
  if (descriptor_ < 0 || fstat(descriptor_, &info) != 0) return std::nullopt;
  return info.st_mtime;
}

std::optional<std::time_t> ModifiedTimeOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  return info.st_mtime;
}

bool AnythingAt(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::vector<std::string> EntryNamesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, DirCloser> dir(opendir(directory.c_str()));
  if (!dir) return names;
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

}  // namespace cairnmill

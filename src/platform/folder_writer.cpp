/*
 * Fills a folder with new files through descriptors and can undo the whole of it. The constructor
 * opens the root folder, FolderFd makes subfolders beneath it on demand, and Write creates files
 * under the descriptors these give. What is made goes into one list, parents before children, with
 * its device and inode numbers. TakeBack walks that list backwards, and the destructor calls it
 * unless the folder was kept, closing the descriptors afterwards.
 */
#include "platform/folder_writer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/full_io.h"
#include "platform/wad_files.h"

namespace cairnmill {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::string Reason(int error) {
  return std::strerror(error);
}

// `path` without its trailing "/" (the root stays "/").
std::string_view WithoutTrailingSlashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

// Whether the folder holds nothing but "." and ".."; nothing (errno set) when it cannot
// be read.
std::optional<bool> IsEmptyFolder(int folderFd) {
  // closedir also closes the descriptor it was given, so the stream gets a copy and the caller's
  // stays open.
  const int copy = dup(folderFd);
  if (copy < 0) return std::nullopt;
  DIR* const folder = fdopendir(copy);
  if (folder == nullptr) {
    const int error = errno;
    close(copy);
    errno = error;
    return std::nullopt;
  }
  bool empty = true;
  // readdir returns null both at the end and on an error; only a cleared errno tells them apart
  // afterwards.
  errno = 0;
  while (const dirent* entry = readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  // Saved first, because closedir may change errno.
  const int error = errno;
  closedir(folder);
  if (error != 0) {
    errno = error;
    return std::nullopt;
  }
  return empty;
}

}  // namespace

FolderWriter::FolderWriter(const std::string& path, const std::string& shown)
    : shown_(shown), root_(path) {
  // "/a/b/" gives parent "/a" and leaf "b"; "/out" gives "/" and "out"; "out" gives "." and "out";
  // "/" leaves an empty leaf.
  const std::string_view whole = WithoutTrailingSlashes(path);
  const size_t slash = whole.rfind('/');
  const std::string parent = slash == std::string_view::npos ? "."
                             : slash == 0                    ? "/"
                                                             : std::string(whole.substr(0, slash));
  const std::string leaf(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
  if (leaf.empty() || leaf == "." || leaf == "..") {
    // A folder that can only be there already: the working folder, the root.
    rootFd_ = open(std::string(whole).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } else {
    // O_PATH needs no read permission on the parent and is enough for the calls that take a folder
    // descriptor.
    parentFd_ = open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (parentFd_ < 0) {
      throw WriteError("cannot make " + shown_ + ": its folder " + parent + ": " + Reason(errno));
    }
    made_.reserve(1);
    if (mkdirat(parentFd_, leaf.c_str(), 0777) == 0) {
      rootFd_ = openat(parentFd_, leaf.c_str(), kFolderFlags);
      struct stat status {};
      if (rootFd_ >= 0 && fstat(rootFd_, &status) == 0) {
        made_.push_back(Made{parentFd_, leaf, "", true, status.st_dev, status.st_ino});
      }
    } else if (errno == EEXIST) {
      rootFd_ = openat(parentFd_, leaf.c_str(), kFolderFlags);
      // A plain file or a link there ends in one of these two errors; other errors fall through to
      // the general message below.
      if (rootFd_ < 0 && (errno == ENOTDIR || errno == ELOOP))
        throw WriteError(shown_ + " is no folder (a file or a link): nothing is written there");
    } else {
      throw WriteError("cannot make " + shown_ + ": " + Reason(errno));
    }
  }
  if (rootFd_ < 0) throw WriteError("cannot open " + shown_ + ": " + Reason(errno));
  struct stat status {};
  if (fstat(rootFd_, &status) != 0)
    throw WriteError("cannot read " + shown_ + ": " + Reason(errno));
  if (status.st_uid != geteuid())
    throw WriteError(shown_ + " belongs to another user: nothing is written there");
  // A folder recorded as made here skips this check; one that was there before must be empty.
  if (made_.empty()) {
    const std::optional<bool> empty = IsEmptyFolder(rootFd_);
    if (!empty) throw WriteError("cannot read " + shown_ + ": " + Reason(errno));
    if (!*empty) throw WriteError(shown_ + " is not empty: nothing is written over");
  }
}

FolderWriter::~FolderWriter() {
  // Must come before the closing: the records name their folders by these same descriptors.
  if (!kept_) TakeBack();
  for (const auto& [relative, fd] : folders_) close(fd);
  if (rootFd_ >= 0) close(rootFd_);
  if (parentFd_ >= 0) close(parentFd_);
}

void FolderWriter::Fail(std::string_view relative, int error) const {
  throw WriteError("cannot write " + shown_ + "/" + std::string(relative) + ": " + Reason(error));
}

// Works by recursion: "a/b" asks for "a", which asks for "", the root. The descriptor returned
// stays owned by folders_ or rootFd_, so callers must not close it.
int FolderWriter::FolderFd(std::string_view relative) {
  if (relative.empty()) return rootFd_;
  for (const auto& [name, fd] : folders_) {
    if (name == relative) return fd;
  }
  const size_t slash = relative.rfind('/');
  const int parent = FolderFd(slash == std::string_view::npos ? "" : relative.substr(0, slash));
  const std::string leaf(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
  // Room is reserved after the recursion, which may itself add entries, so that neither vector has
  // to grow once the folder exists.
  made_.reserve(made_.size() + 1);
  folders_.reserve(folders_.size() + 1);
  std::string name(relative);
  // A name already there was not made here: it is never entered.
  if (mkdirat(parent, leaf.c_str(), 0777) != 0) Fail(relative, errno);
  const int fd = openat(parent, leaf.c_str(), kFolderFlags);
  struct stat status {};
  if (fd < 0 || fstat(fd, &status) != 0) {
    // close may change errno, so the reason is saved for the message.
    const int error = errno;
    if (fd >= 0) close(fd);
    Fail(relative, error);
  }
  made_.push_back(Made{parent, leaf, name, true, status.st_dev, status.st_ino});
  folders_.emplace_back(std::move(name), fd);
  return fd;
}

void FolderWriter::Write(std::string_view relative, std::span<const uint8_t> bytes) {
  const size_t slash = relative.rfind('/');
  const int folder = FolderFd(slash == std::string_view::npos ? "" : relative.substr(0, slash));
  // The record and its strings are built before the file exists, so adding it later only moves it
  // into reserved room and allocates nothing.
  Made made{folder,
            std::string(slash == std::string_view::npos ? relative : relative.substr(slash + 1)),
            std::string(relative),
            false,
            0,
            0};
  made_.reserve(made_.size() + 1);
  const int fd =
      openat(folder, made.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) Fail(relative, errno);
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    const int error = errno;
    close(fd);
    Fail(relative, error);
  }
  made.device = status.st_dev;
  made.inode = status.st_ino;
  // Recorded before the first byte is written, so a file whose write fails is still taken back.
  made_.push_back(std::move(made));
  const bool written = bytes.empty() || WriteFull(fd, bytes);
  // Read before close can overwrite it; it counts only when the write failed, and then it is
  // reported instead of any error from close.
  const int writeError = errno;
  if (close(fd) != 0 && written) Fail(relative, errno);
  if (!written) Fail(relative, writeError);
}

size_t FolderWriter::TakeBack() noexcept {
  // A second call does nothing and returns 0, so the destructor's call is harmless after an
  // explicit one; Stayed keeps the results of the first.
  if (takenBack_) return 0;
  takenBack_ = true;
  size_t stayed = 0;
  // Backwards, since a folder can be removed only when empty: after writing "a/b.png" the file
  // goes first, then "a", then the root if made here.
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    struct stat status {};
    if (fstatat(it->parent, it->name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      it->stayed = errno != ENOENT;  // gone already: someone else removed it
    } else if (status.st_dev != it->device || status.st_ino != it->inode) {
      it->stayed = true;  // the name leads to another's file now: it is not touched
    } else {
      // AT_REMOVEDIR fails on a folder that still holds something, so others' files in it keep it
      // in place.
      it->stayed = unlinkat(it->parent, it->name.c_str(), it->folder ? AT_REMOVEDIR : 0) != 0;
    }
    stayed += it->stayed;
  }
  return stayed;
}

std::vector<std::string> FolderWriter::Stayed() const {
  std::vector<std::string> names;
  for (const Made& made : made_) {
    if (made.stayed) names.push_back(made.relative);
  }
  return names;
}

}  // namespace cairnmill

#include "platform/wad_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/full_io.h"

namespace cairnmill {

namespace {

// Large enough that a level costs a handful of system calls, small enough for a tool
// that should stay within a few megabytes. Writes go out in whole buffers at multiples
// of its size, so the file system sees whole, aligned pages as for a plain copy.
constexpr size_t kCopyBufferSize = size_t{1} << 18;

std::string SystemError() {
  return std::strerror(errno);
}

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a link at `path` leads to, so replacing the output keeps the link.
std::string FollowLinks(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

unsigned CurrentUmask() {
  const mode_t mask = umask(0);
  umask(mask);
  return mask;
}

void FlushDirectory(const std::string& directory) {
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  // The rename is done either way; a file system that cannot flush a directory is no
  // reason to call the build failed.
  fsync(fd);
  close(fd);
}

}  // namespace

SourceFile::SourceFile(const std::string& path) {
  // O_NONBLOCK keeps a FIFO from hanging the open; it is refused below as not regular.
  fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    const bool outOfResources = errno == EMFILE || errno == ENFILE || errno == ENOMEM;
    throw ReadError(SystemError(), outOfResources);
  }
  struct stat info {};
  if (fstat(fd_, &info) != 0) {
    const std::string error = SystemError();
    close(fd_);
    throw ReadError(error);
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd_);
    throw ReadError(S_ISDIR(info.st_mode) ? "Is a directory" : "not a regular file");
  }
  size_ = info.st_size;
}

SourceFile::~SourceFile() {
  close(fd_);
}

size_t SourceFile::ReadAt(int64_t offset, std::span<uint8_t> bytes) const {
  const std::optional<size_t> done = ReadFullAt(fd_, bytes, offset);
  if (!done) throw ReadError(SystemError());
  return *done;
}

std::optional<ExistingFile> InspectExistingFile(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::nullopt;
  ExistingFile existing;
  existing.regular = S_ISREG(info.st_mode);
  existing.mode = info.st_mode & 0777;
  existing.owner = info.st_uid;
  existing.group = info.st_gid;
  if (existing.regular) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    existing.readable = fd >= 0;
    if (fd >= 0) {
      char magic[4] = {};
      existing.iwad = pread(fd, magic, 4, 0) == 4 && std::memcmp(magic, "IWAD", 4) == 0;
      close(fd);
    }
  }
  return existing;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

OutputFile::OutputFile(const std::string& path)
    // Not zeroed: every byte is written before it is used, and zeroing a megabyte would
    // cost a good part of a small build.
    : finalPath_(FollowLinks(path)),
      buffer_(std::make_unique_for_overwrite<uint8_t[]>(kCopyBufferSize)) {
  // A file without a name until it is complete, so a build that is killed leaves
  // nothing behind; it is linked in through /proc when it is done.
  if (access("/proc/self/fd", F_OK) == 0) {
    fd_ = open(DirectoryOf(finalPath_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd_ >= 0) return;
  // File systems without nameless files get a hidden one. The final name is cut short in
  // it, so a name near the file system's limit still leaves room for the rest.
  std::string pattern = TemporaryPattern();
  fd_ = mkstemp(pattern.data());
  if (fd_ < 0) throw WriteError(SystemError());
  temporaryPath_ = pattern;
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

std::string OutputFile::TemporaryPattern() const {
  return DirectoryOf(finalPath_) + "/." + BaseNameOf(finalPath_).substr(0, 64) + ".XXXXXX";
}

// Gives the nameless file a hidden name beside the output, for the rename over it (a
// link cannot replace a file).
void OutputFile::LinkIntoFolder() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryPattern();
    name.resize(name.size() - 6);
    name += std::to_string(getpid()) + "-" + std::to_string(attempt);
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      temporaryPath_ = name;
      return;
    }
    if (errno != EEXIST) throw WriteError(SystemError());
  }
  throw WriteError("no free temporary name beside the output");
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (!committed_ && !temporaryPath_.empty()) unlink(temporaryPath_.c_str());
}

void OutputFile::Overwrite(int64_t offset, std::span<const uint8_t> bytes) {
  Flush();
  WriteAt(offset, bytes);
}

void OutputFile::WriteAt(int64_t offset, std::span<const uint8_t> bytes) {
  if (!WriteFullAt(fd_, bytes, offset)) throw WriteError(SystemError());
}

void OutputFile::Append(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t chunk = std::min(kCopyBufferSize - used_, bytes.size());
    std::copy_n(bytes.begin(), chunk, buffer_.get() + used_);
    used_ += chunk;
    bytes = bytes.subspan(chunk);
    if (used_ == kCopyBufferSize) Flush();
  }
}

void OutputFile::AppendFrom(const SourceFile& source, int64_t sourceOffset, int64_t length) {
  while (length > 0) {
    const auto chunk = static_cast<size_t>(
        std::min<int64_t>(length, static_cast<int64_t>(kCopyBufferSize - used_)));
    // Read straight into the output buffer: one copy in, one copy out, as a plain copy.
    const std::span<uint8_t> room(buffer_.get() + used_, chunk);
    if (source.ReadAt(sourceOffset, room) != chunk) {
      throw ReadError("the file ended early (was it changed during the build?)");
    }
    used_ += chunk;
    sourceOffset += static_cast<int64_t>(chunk);
    length -= static_cast<int64_t>(chunk);
    if (used_ == kCopyBufferSize) Flush();
  }
}

void OutputFile::Flush() {
  WriteAt(flushed_, std::span(buffer_.get(), used_));
  flushed_ += static_cast<int64_t>(used_);
  used_ = 0;
}

void OutputFile::Commit() {
  Flush();
  const std::optional<ExistingFile> existing = InspectExistingFile(finalPath_);
  const unsigned mode = existing ? existing->mode : (0666 & ~CurrentUmask());
  // Keeps the owner where the process may (root building into a user's file); a plain
  // user cannot give a file away, which is no reason to fail the build.
  if (existing && fchown(fd_, existing->owner, existing->group) != 0 && errno != EPERM) {
    throw WriteError(SystemError());
  }
  if (fchmod(fd_, mode) != 0) throw WriteError(SystemError());
  if (fsync(fd_) != 0) throw WriteError(SystemError());
  if (temporaryPath_.empty()) LinkIntoFolder();
  if (close(fd_) != 0) {
    fd_ = -1;
    throw WriteError(SystemError());
  }
  fd_ = -1;
  if (rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) throw WriteError(SystemError());
  committed_ = true;
  FlushDirectory(DirectoryOf(finalPath_));
}

}  // namespace cairnmill

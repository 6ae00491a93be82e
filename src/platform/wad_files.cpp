#include "platform/wad_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "platform/fatal_signals.h"
#include "platform/full_io.h"
#include "platform/wad_magic.h"

namespace cairnmill {

namespace {

// Written bytes are handed to the disk every this many, while the rest is still being
// copied, so that the flush at the end waits for little more than the last of them.
constexpr int64_t kWritebackStep = int64_t{1} << 20;

// Filled before it is read, so whatever the pages hold does not matter; a build that
// cannot have it fails as out of memory, as for any other allocation.
uint8_t* MapCopyBuffer() {
  void* buffer = mmap(nullptr, kCopyBufferSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  if (buffer == MAP_FAILED) throw std::bad_alloc();
  return static_cast<uint8_t*>(buffer);
}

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

// Linux follows at most 40 links in one name; so does the output's resolution.
constexpr int kMaxLinkHops = 40;

void RefuseForeignLink(const std::string& link, const struct stat& linkInfo) {
  struct stat folder {};
  if (stat(DirectoryOf(link).c_str(), &folder) != 0) throw WriteError(SystemError());
  const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
  if (!shared || linkInfo.st_uid == geteuid() || linkInfo.st_uid == folder.st_uid) return;
  throw WriteError("a link another user put in a shared folder is not followed");
}

// The name a link holds, as a path from the working directory.
std::string LinkTarget(const std::string& link) {
  std::string target(PATH_MAX, '\0');
  const ssize_t length = readlink(link.c_str(), target.data(), target.size());
  if (length < 0) throw WriteError(SystemError());
  target.resize(static_cast<size_t>(length));
  return target.starts_with('/') ? target : DirectoryOf(link) + "/" + target;
}

// Opening for writing is the test the kernel itself applies (modes, ACLs, read-only
// mounts, immutable files); nothing is changed by it.
bool MayBeWritten(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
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
  existing.empty = existing.regular && info.st_size == 0;
  if (existing.regular) {
    existing.writable = MayBeWritten(path);
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    existing.readable = fd >= 0;
    if (fd >= 0) {
      WadMagic magic{};
      const bool read = pread(fd, magic.data(), magic.size(), 0) == 4;
      const std::optional<WadKind> kind = read ? WadKindOf(magic) : std::nullopt;
      existing.iwad = kind == WadKind::kIwad;
      existing.wad = kind.has_value();
      close(fd);
    }
  }
  return existing;
}

bool PathExists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

std::string ResolveOutputPath(const std::string& path) {
  std::string current = path;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    RefuseForeignLink(current, info);
    current = LinkTarget(current);
  }
  throw WriteError(std::strerror(ELOOP));
}

void OutputFile::UnmapCopyBuffer::operator()(uint8_t* buffer) const {
  munmap(buffer, kCopyBufferSize);
}

OutputFile::OutputFile(const std::string& path, TemporaryName naming)
    : finalPath_(ResolveOutputPath(path)), buffer_(MapCopyBuffer()) {
  // A file without a name until it is complete, so a build that is killed leaves
  // nothing behind; it is linked in through /proc when it is done.
  if (naming == TemporaryName::kNoneWherePossible && access("/proc/self/fd", F_OK) == 0) {
    fd_ = open(DirectoryOf(finalPath_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  }
  if (fd_ >= 0) return;
  // File systems without nameless files get a hidden one. The final name is cut short in
  // it, so a name near the file system's limit still leaves room for the rest.
  std::string pattern = TemporaryPattern();
  fd_ = mkstemp(pattern.data());
  if (fd_ < 0) throw WriteError(SystemError());
  NameTemporary(pattern);
  fcntl(fd_, F_SETFD, FD_CLOEXEC);
}

// A named temporary file is noted for removal by a fatal signal as well.
void OutputFile::NameTemporary(std::string path) {
  temporaryPath_ = std::move(path);
  NoteTemporaryFile(temporaryPath_);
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
      NameTemporary(name);
      return;
    }
    if (errno != EEXIST) throw WriteError(SystemError());
  }
  throw WriteError("no free temporary name beside the output");
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) close(fd_);
  if (committed_ || temporaryPath_.empty()) return;
  unlink(temporaryPath_.c_str());
  ForgetTemporaryFile(temporaryPath_);
}

void OutputFile::WriteAt(int64_t offset, std::span<const uint8_t> bytes) {
  if (!WriteFullAt(fd_, bytes, offset)) throw WriteError(SystemError());
}

void OutputFile::Flush() {
  WriteAt(flushed_, std::span(buffer_.get(), used_));
  flushed_ += static_cast<int64_t>(used_);
  used_ = 0;
  if (flushed_ - writebackStarted_ >= kWritebackStep) StartWriteback();
}

// Only a start: Commit's fsync is what makes the file durable, and says if writing failed.
void OutputFile::StartWriteback() {
  sync_file_range(fd_, writebackStarted_, flushed_ - writebackStarted_, SYNC_FILE_RANGE_WRITE);
  writebackStarted_ = flushed_;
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
  // Nothing may fail for want of memory once the output has been replaced.
  const std::string directory = DirectoryOf(finalPath_);
  RenameOverFinalName();
  FlushDirectory(directory);
}

void OutputFile::RenameOverFinalName() {
  // The signals that end a process from outside wait while the name changes hands, so
  // the rename and forgetting the temporary name go together.
  const SignalsHeldBack held(AsynchronousEndingSignals());
  // Something may have come to the name during the build (an IWAD copied there): the
  // last look is as close to the rename as it can be.
  CheckReplaceable(finalPath_);
  if (rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) throw WriteError(SystemError());
  committed_ = true;
  ForgetTemporaryFile(temporaryPath_);
}

}  // namespace cairnmill

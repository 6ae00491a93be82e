// The files a PWAD build touches, on a POSIX file system: source WADs opened for reading
// only, and the output written to a private temporary file beside its final name that
// replaces that name only once it is complete and on disk.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace cairnmill {

// A failed read of a source; the message says why (the system's words). outOfResources:
// the system had no file descriptor or memory to spare, so the file itself may be sound.
struct ReadError : std::runtime_error {
  explicit ReadError(const std::string& why, bool outOfResources = false)
      : std::runtime_error(why), outOfResources(outOfResources) {}
  bool outOfResources;
};
// A failed creation, write, flush or rename of the output.
struct WriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SourceFile {
 public:
  // Opens a regular file for reading only; nothing is ever created. Throws ReadError
  // (a missing file, a directory, a device, no permission).
  explicit SourceFile(const std::string& path);
  ~SourceFile();
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // The size when it was opened.
  int64_t Size() const { return size_; }
  // Reads up to bytes.size() bytes at `offset`; fewer only at the end of the file.
  // Returns how many were read. Throws ReadError.
  size_t ReadAt(int64_t offset, std::span<uint8_t> bytes) const;

 private:
  int fd_ = -1;
  int64_t size_ = 0;
};

// What is already at the output's name.
struct ExistingFile {
  bool regular = false;
  bool iwad = false;      // a regular file that starts with "IWAD"
  bool wad = false;       // a regular file that starts with "IWAD" or "PWAD"
  bool empty = false;     // a regular file of no bytes
  bool readable = true;   // whether its start could be read to tell
  bool writable = false;  // a regular file this user may open for writing
  unsigned mode = 0;      // permission bits
  unsigned owner = 0;
  unsigned group = 0;
};
std::optional<ExistingFile> InspectExistingFile(const std::string& path);

// Whether a path names anything at all (a dangling link counts as nothing).
bool PathExists(const std::string& path);

// The file that writing to `path` replaces or creates: links are followed one by one as a
// shell's redirect would (a dangling link leads to the file it names). In a sticky folder
// that anyone may write (the system's temporary folder), only a link of this user or of
// the folder's owner is followed, whatever the kernel's own setting; another is refused.
// Throws WriteError.
std::string ResolveOutputPath(const std::string& path);
// Throws WriteError unless what is at `path` (nothing, or a regular file that is no IWAD
// and that this user may read and write) may be replaced by a new output.
void CheckReplaceable(const std::string& path);

// Throws WriteError when `path` names a file that is neither empty nor a WAD (a text file,
// a program): a PWAD's name that leads there is most likely a slip, so the file is kept
// unless the user asks for it to go (cairnmill-build's --force). Nothing at all, or no
// regular file, passes here; CheckReplaceable judges those.
void CheckNotForeign(const std::string& path);

// Where the unfinished output lives: nameless where the file system allows, or always
// under a hidden name (as on file systems without nameless files; for tests).
enum class TemporaryName { kNoneWherePossible, kAlways };

// The output's buffer: large enough that a level costs a handful of system calls, small
// enough for a tool that should stay within a few megabytes. Writes go out in whole
// buffers at multiples of its size, so the file system sees whole, aligned pages as for a
// plain copy.
inline constexpr size_t kCopyBufferSize = size_t{1} << 18;

class OutputFile {
 public:
  // Creates a new temporary file in the directory of the file ResolveOutputPath finds for
  // `path`, nameless where the file system allows, else hidden (so a link at `path`
  // stays and its target is replaced). Throws WriteError.
  explicit OutputFile(const std::string& path,
                      TemporaryName naming = TemporaryName::kNoneWherePossible);
  // Removes the temporary file unless Commit has succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends at the end of what has been written so far (through one large buffer).
  void Append(std::span<const uint8_t> bytes);
  // Shown the bytes a copy reads, piece by piece in order, with the source offset of the
  // first: what else is read from them needs no read of its own.
  using CopiedBytes = std::function<void(int64_t sourceOffset, std::span<const uint8_t> bytes)>;
  // Appends `length` bytes of `source` from `sourceOffset`, showing them to `shown` when
  // given. Throws ReadError if the source ends early or fails, WriteError on a failed write.
  void AppendFrom(const SourceFile& source, int64_t sourceOffset, int64_t length,
                  const CopiedBytes* shown = nullptr);
  // Writes over bytes already appended (the header, once everything else is known).
  void Overwrite(int64_t offset, std::span<const uint8_t> bytes);
  // Flushes the file to disk and renames it over the final name (keeping the permission
  // bits of a file it replaces; a new file gets 0666 less the umask). What is at the
  // name is checked again (CheckReplaceable) just before the rename.
  void Commit();
  // Runs `check` before each block written or copied, so a long copy can be stopped
  // (by an exception from `check`) within a block's time.
  void CheckBeforeEachBlock(std::function<void()> check) { blockCheck_ = std::move(check); }

 private:
  std::string TemporaryPattern() const;
  void LinkIntoFolder();
  void Flush();
  void StartWriteback();
  void WriteAt(int64_t offset, std::span<const uint8_t> bytes);
  void NameTemporary(std::string path);
  void RenameOverFinalName();

  int fd_ = -1;
  std::string finalPath_;
  std::string temporaryPath_;  // empty while the file has no name
  bool committed_ = false;
  // The copy buffer's pages are mapped in one call when it is made, not faulted in one by
  // one as they are first filled (a fault costs more than the page's copy).
  struct UnmapCopyBuffer {
    void operator()(uint8_t* buffer) const;
  };
  std::unique_ptr<uint8_t[], UnmapCopyBuffer> buffer_;
  size_t used_ = 0;               // bytes in the buffer, not yet written
  int64_t flushed_ = 0;           // bytes written to the file
  int64_t writebackStarted_ = 0;  // bytes before this already on their way to the disk
  std::function<void()> blockCheck_;
};

}  // namespace cairnmill

// The files a PWAD build touches, on a POSIX file system: source WADs opened for reading
// only, and the output written to a private temporary file beside its final name that
// replaces that name only once it is complete and on disk.
#pragma once

#include <cstdint>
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
  bool iwad = false;     // a regular file that starts with "IWAD"
  bool readable = true;  // whether its start could be read to tell
  unsigned mode = 0;     // permission bits
  unsigned owner = 0;
  unsigned group = 0;
};
std::optional<ExistingFile> InspectExistingFile(const std::string& path);

// Whether a path names anything at all (a dangling link counts as nothing).
bool PathExists(const std::string& path);

class OutputFile {
 public:
  // Creates a new temporary file in the directory of `path`, nameless where the file
  // system allows, else hidden (a link at `path` is followed, so the link stays and its
  // target is replaced). Throws WriteError.
  explicit OutputFile(const std::string& path);
  // Removes the temporary file unless Commit has succeeded.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends at the end of what has been written so far (through one large buffer).
  void Append(std::span<const uint8_t> bytes);
  // Appends `length` bytes of `source` from `sourceOffset`. Throws ReadError if the
  // source ends early or fails, WriteError on a failed write.
  void AppendFrom(const SourceFile& source, int64_t sourceOffset, int64_t length);
  // Writes over bytes already appended (the header, once everything else is known).
  void Overwrite(int64_t offset, std::span<const uint8_t> bytes);
  // Flushes the file to disk and renames it over the final name (keeping the permission
  // bits of a file it replaces; a new file gets 0666 less the umask).
  void Commit();

 private:
  std::string TemporaryPattern() const;
  void LinkIntoFolder();
  void Flush();
  void WriteAt(int64_t offset, std::span<const uint8_t> bytes);

  int fd_ = -1;
  std::string finalPath_;
  std::string temporaryPath_;  // empty while the file has no name
  bool committed_ = false;
  std::unique_ptr<uint8_t[]> buffer_;
  size_t used_ = 0;      // bytes in the buffer, not yet written
  int64_t flushed_ = 0;  // bytes written to the file
};

}  // namespace cairnmill

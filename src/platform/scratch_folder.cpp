/*
 * Makes a temporary folder that lasts as long as its object, its files unlinked before rmdir
 * because that removes only an empty folder, and copies a finished file to standard output in
 * chunks.
 */
#include "platform/scratch_folder.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/full_io.h"
#include "platform/paths.h"
#include "platform/wad_files.h"

namespace cairnmill {

namespace {

constexpr size_t kCopyChunk = 1 << 20;

std::string TemporaryRoot() {
  const char* tmpdir = std::getenv("TMPDIR");
  // A relative TMPDIR falls back to /tmp, so the folder's path holds whatever the working
  // directory.
  return tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
}

}  // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = JoinPath(TemporaryRoot(), "cairnmill.XXXXXX");
  // mkdtemp replaces the X's in place, so pattern must be writable and holds the real path
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw WriteError(std::strerror(errno));
  path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  if (DIR* folder = opendir(path_.c_str())) {
    while (const dirent* entry = readdir(folder)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink(JoinPath(path_, name).c_str());
    }
    closedir(folder);
  }
  rmdir(path_.c_str());
}

void CopyToStandardOutput(const SourceFile& file) {
  std::vector<uint8_t> buffer(kCopyChunk);
  for (int64_t offset = 0; offset < file.Size();) {
    const size_t read = file.ReadAt(offset, buffer);
    // Going on after a read of zero bytes would leave offset unchanged and loop forever.
    if (read == 0) throw ReadError("the file ended early");
    if (!WriteFull(STDOUT_FILENO, std::span(buffer.data(), read))) {
      throw WriteError(std::strerror(errno));
    }
    offset += static_cast<int64_t>(read);
  }
}

}  // namespace cairnmill

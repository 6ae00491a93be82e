// A private folder for a file that is complete before anyone sees it: a PWAD for a pipe
// is built there first, so a failed build sends nothing down the pipe.
#pragma once

#include <string>

namespace cairnmill {

class ScratchFolder {
 public:
  // Creates a new folder only this user can enter, under $TMPDIR or /tmp. Throws
  // WriteError.
  ScratchFolder();
  // Removes the folder and the files put in it.
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

class SourceFile;

// Sends the whole file to standard output, through any short writes. Throws ReadError or
// WriteError (a closed pipe, a full disk).
void CopyToStandardOutput(const SourceFile& file);

}  // namespace cairnmill

// What cairnmill-build does with its media options besides the pack's own imports: the
// progress of long imports on a terminal, --extract DIR FILE, and the --preview picture.
#pragma once

#include <string>

#include "wad/pack/pack.h"

namespace cairnmill::cli {

// One line on a terminal, rewritten for each file; nothing when stderr is no terminal.
class TerminalProgress : public pack::ImportObserver {
 public:
  explicit TerminalProgress(const char* doing);
  ~TerminalProgress() override;
  void Importing(size_t done, size_t count, const std::string& file) override;
  // The line is blanked, for a message to take its place.
  void Clear();

 private:
  std::string doing_;
  bool shown_;
  bool written_ = false;
};

// --extract DIR FILE [--iwad IWAD]: the exit status; a failure is printed.
int Extract(const std::string& folder, const std::string& file, const std::string& iwad);

// The plan's picture (--preview) written to its file once the build or the dry run has
// succeeded. The exit status; a failure is printed.
int WritePreview(const pack::PackPlan& plan);

}  // namespace cairnmill::cli

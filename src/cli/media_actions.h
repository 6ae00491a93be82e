// What cairnmill-build does with its media options besides the pack's own imports: the
// progress of long imports on a terminal, --extract DIR FILE, and the --preview picture.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "platform/exit_status.h"
#include "wad/pack/pack.h"

namespace cairnmill::cli {

// The progress of long work (the imports, the extract's lumps) on one line of a terminal,
// rewritten at most ten times a second and for the last item (a line per lump would be
// some 190 KB for freedoom1); nothing when stderr is no terminal.
class TerminalProgress : public WorkProgress {
 public:
  explicit TerminalProgress(const char* doing);
  ~TerminalProgress() override;
  void Reached(size_t done, size_t count, std::string_view item) override;
  // The line is blanked, for a message to take its place.
  void Clear();

 private:
  std::string doing_;
  bool shown_;
  bool written_ = false;
  std::chrono::steady_clock::time_point shownAt_{};
};

// --extract DIR FILE [--iwad IWAD]: the exit status; a failure is printed.
ExitStatus Extract(const std::string& folder, const std::string& file, const std::string& iwad);

// The plan's picture (--preview) written to its file once the build or the dry run has
// succeeded. The exit status; a failure is printed.
ExitStatus WritePreview(const pack::PackPlan& plan);

}  // namespace cairnmill::cli

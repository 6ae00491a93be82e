// Where a build's PWAD goes and what follows it: a file, or standard output through a
// scratch file (so a failed build sends nothing); then the make rule of -M.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "cli/automation_options.h"
#include "platform/scratch_folder.h"
#include "platform/wad_files.h"
#include "wad/pack/pack_recipe.h"
#include "wad/wad_error.h"

namespace cairnmill::cli {

class BuildOutput {
 public:
  BuildOutput(const pack::PackRecipe& recipe, const AutomationOptions& options)
      : recipe_(recipe), options_(options) {}

  // Checks made before any source is read: standard output that is a terminal, a make
  // rule that cannot name a file. Creates the scratch folder for standard output. A
  // failure names no file: its reason is the whole line after "cairnmill-build: ".
  std::optional<WadFailure> Prepare();
  // The path the writer writes to.
  const std::string& WritePath() const { return writePath_; }
  // After a successful write: the make rule written, and for standard output the PWAD
  // opened and its scratch folder removed, so an interrupt from here on leaves nothing.
  std::optional<WadFailure> Finish();
  // The PWAD for standard output, once finished; null for a file.
  std::unique_ptr<SourceFile> TakeBuiltFile() { return std::move(built_); }

 private:
  const pack::PackRecipe& recipe_;
  const AutomationOptions& options_;
  std::unique_ptr<ScratchFolder> scratch_;
  std::unique_ptr<SourceFile> built_;
  std::string writePath_;
  std::string rule_;
};

}  // namespace cairnmill::cli

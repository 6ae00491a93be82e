// What a build may write over, decided before anything is read or written: the PWAD and
// its make rule are never one of the build's inputs or each other, whatever their
// spelling, and an existing file that is not what the build writes is kept unless --force.
#pragma once

#include <optional>
#include <string>

#include "cli/automation_options.h"
#include "cli/build_output.h"
#include "cli/file_naming.h"
#include "wad/pack/pack_recipe.h"

namespace cairnmill::cli {

// The sources named once each by what they are: slots whose names lead to one file (a.wad,
// ./a.wad, /abs/a.wad, a link) read it through the first name, so it is opened once.
// With --dos-names the names are found again as if the output were not there, so its own
// name never takes an alias and every run of one command finds the same files.
void SettleSourceNames(pack::PackRecipe& recipe, const FileNaming& naming);

// Why the output or the make rule may not be written (status 2 when one is an input or
// the other, 1 when an existing file is not a WAD or a make rule), or nothing.
std::optional<OutputFailure> CheckOutputs(const pack::PackRecipe& recipe,
                                          const AutomationOptions& options);

}  // namespace cairnmill::cli

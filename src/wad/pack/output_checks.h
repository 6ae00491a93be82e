// What a build may write over, for both tools, decided before anything is read or
// written: the PWAD and its make rule are never one of the build's inputs (a source, a
// slot file, the IWAD) or each other, whatever their spelling, and an existing file that
// is not what the build writes is kept unless the user says it may go.
#pragma once

#include <optional>
#include <string>

#include "wad/pack/pack_recipe.h"
#include "wad/wad_error.h"

namespace cairnmill::pack {

// The files a build writes besides what the recipe says of them.
struct OutputsWritten {
  std::string makeRule;         // the make rule's path (cairnmill-build's -M); empty for none
  bool replaceForeign = false;  // an existing file that is not a WAD or a make rule may go
};

// Why an output may not be written, about no one file (the reason is the whole line, naming
// the file): kBadRecipe when it is an input or the other output, kCantWrite when an
// existing file is not a WAD or a make rule.
std::optional<WadFailure> CheckOutputs(const PackRecipe& recipe,
                                       const OutputsWritten& written = {});

}  // namespace cairnmill::pack

// The words both tools give a failed build, and the interactive tool's spelling of the
// batch tool's options: where cairnmill-build names a flag, the slot file's key that says
// the same.
#pragma once

#include <string>

#include "wad/wad_error.h"

namespace cairnmill::pack {

// A failed build's line as cairnmill-build prints it after its name: the file as the user
// wrote it (quoted where it would not print), what is wrong by the failure's kind, and a
// hint where a name was read as a file name though it looks like a level; an outcome about
// no one file is its reason alone.
std::string FailureWords(const WadFailure& failure, const std::string& shownFile);

// `text` with each of cairnmill-build's options named by the slot-file key that says the
// same ("resources = yes" for --with-resources).
std::string InSlotFileWords(std::string text);

}  // namespace cairnmill::pack

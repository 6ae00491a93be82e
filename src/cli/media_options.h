// cairnmill-build's media options: files brought into the pack (--lump, --flat, --patch,
// --texture, --sky, as the slot file's lines), --extract DIR and --preview FILE.png.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "options/program_options.h"
#include "wad/import_lines.h"

namespace cairnmill::cli {

struct MediaOptions {
  std::vector<ImportLine> imports;  // in the order given
  std::string extractDir;           // --extract DIR; empty when not given
  std::string preview;              // --preview FILE.png; empty when not given
};

// Stores one of the options above (`argument.option` is one of them); what is wrong with
// it, or nothing.
std::optional<std::string> TakeMediaOption(const ParsedArgument& argument, MediaOptions& media);

}  // namespace cairnmill::cli

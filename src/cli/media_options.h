// cairnmill-build's media options: files brought into the pack (--lump, --flat, --patch,
// --texture, --sky, as the slot file's lines), --extract DIR and --preview FILE.PNG.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "wad/media/import_lines.h"

namespace cairnmill::cli {

struct MediaOptions {
  std::vector<media::ImportLine> imports;  // in the order given
  std::optional<std::string> extractDir;   // --extract DIR
  std::optional<std::string> preview;      // --preview FILE.png
};

// The arguments with these options taken out, so the rest parses as before; or what is
// wrong with them.
struct MediaArguments {
  MediaOptions options;
  std::vector<std::string> rest;
  std::optional<std::string> error;
};
MediaArguments ExtractMediaOptions(const std::vector<std::string>& arguments);

extern const char* const kMediaHelp;

}  // namespace cairnmill::cli

// cairnmill-build's UMAPINFO option: --umapinfo, taken out of the arguments before the
// rest are parsed.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cairnmill::cli {

// A slot's `:"Name"` suffix is read with the slot itself (wad/slot_syntax.h), on the
// command line and in slot files alike.
struct UmapinfoOptions {
  bool write = false;  // --umapinfo
};

// The arguments with --umapinfo taken out, so the rest parses as before; or what is
// wrong with them.
struct UmapinfoArguments {
  UmapinfoOptions options;
  std::vector<std::string> rest;
  std::optional<std::string> error;
};
UmapinfoArguments ExtractUmapinfoOptions(const std::vector<std::string>& arguments);

}  // namespace cairnmill::cli

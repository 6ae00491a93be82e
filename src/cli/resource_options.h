// cairnmill-build's options for the resources levels carry: --with-resources, --iwad,
// --rename-clashes, --strict, --complevel, --check and --vanilla.
#pragma once

#include <optional>
#include <string>

namespace cairnmill::cli {

struct ResourceOptions {
  bool withResources = false;
  bool renameClashes = false;
  bool strict = false;
  bool check = false;
  bool vanilla = false;   // --vanilla: --check also holds the pack to the DOS executables
  std::string iwad;       // --iwad FILE, as given; empty when not given
  std::string complevel;  // --complevel LEVEL, in lower case; empty when not given
};

// What is wrong with the options for a build (`building`) or a check, or nothing.
std::optional<std::string> ResourceOptionsError(const ResourceOptions& options, bool building);

}  // namespace cairnmill::cli

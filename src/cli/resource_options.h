// cairnmill-build's options for the resources levels carry: --iwad, --check and --vanilla;
// with the settings --with-resources, --rename-clashes, --strict and --complevel.
#pragma once

#include <optional>
#include <string>

#include "wad/pack_settings.h"

namespace cairnmill::cli {

struct ResourceOptions {
  bool check = false;
  bool vanilla = false;  // --vanilla: --check also holds the pack to the DOS executables
  std::string iwad;      // --iwad FILE, as given; empty when not given
};

// What is wrong with the options for a build (`building`) or a check, or nothing.
std::optional<std::string> ResourceOptionsError(const ResourceOptions& options,
                                                const PackSettings& settings, bool building);

}  // namespace cairnmill::cli

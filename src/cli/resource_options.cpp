/*
 * Checks which resource options may stand together, for a check or for a build, and returns the
 * first conflict found.
 */
#include "cli/resource_options.h"

namespace cairnmill::cli {

std::optional<std::string> ResourceOptionsError(const ResourceOptions& options,
                                                const PackSettings& settings, bool building) {
  if (!building) {
    if (options.iwad.empty()) return "--check needs --iwad IWAD";
    // A check refuses the settings that only shape a build, rather than ignoring them; --vanilla
    // passes here and is refused below.
    if (settings.withResources || settings.renameClashes || settings.strict ||
        !settings.complevel.empty()) {
      return "--check takes only --iwad and the file to check";
    }
    return std::nullopt;
  }
  if (options.vanilla) return "--vanilla goes with --check";
  if (settings.renameClashes && !settings.withResources) {
    return "--rename-clashes goes with --with-resources";
  }
  if (settings.strict && options.iwad.empty()) return "--strict needs --iwad IWAD";
  return std::nullopt;
}

}  // namespace cairnmill::cli

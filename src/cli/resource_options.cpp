#include "cli/resource_options.h"

namespace cairnmill::cli {

std::optional<std::string> ResourceOptionsError(const ResourceOptions& options, bool building) {
  if (!building) {
    if (options.iwad.empty()) return "--check needs --iwad IWAD";
    if (options.withResources || options.renameClashes || options.strict ||
        !options.complevel.empty()) {
      return "--check takes only --iwad and the file to check";
    }
    return std::nullopt;
  }
  if (options.vanilla) return "--vanilla goes with --check";
  if (options.renameClashes && !options.withResources) {
    return "--rename-clashes goes with --with-resources";
  }
  if (options.strict && options.iwad.empty()) return "--strict needs --iwad IWAD";
  return std::nullopt;
}

}  // namespace cairnmill::cli

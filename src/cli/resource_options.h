// cairnmill-build's options for the resources levels carry: --with-resources, --iwad,
// --rename-clashes, --strict, --check and --vanilla. Kept apart from the other options so that the
// command line reads them in one call.
#pragma once

#include <string>
#include <vector>

namespace cairnmill::cli {

struct ResourceOptions {
  bool withResources = false;
  bool renameClashes = false;
  bool strict = false;
  bool check = false;
  bool vanilla = false;  // --vanilla: --check also holds the pack to the DOS executables
  std::string iwad;      // --iwad FILE, as given; empty when not given
  // Not an option of its own: --umapinfo, which lets tracks be carried under names of
  // their own.
  bool umapinfo = false;
};

enum class OptionTaken { kNo, kYes, kError };

// Takes arguments[i] (and the value after it) when it is one of these options; `error`
// says what is wrong on kError.
OptionTaken TakeResourceOption(const std::vector<std::string>& arguments, size_t& i,
                               ResourceOptions& options, std::string& error);

// What is wrong with the options for a build (`building`) or a check, or "".
std::string ResourceOptionsError(const ResourceOptions& options, bool building);

// The lines of --help that describe these options.
extern const char* const kResourceUsage;
extern const char* const kResourceHelp;

}  // namespace cairnmill::cli

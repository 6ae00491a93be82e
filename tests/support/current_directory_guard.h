// A change of the test program's working folder that is always undone, however the test
// ends: a failed check or an exception must not leave the next tests in a folder that is
// about to be removed.
#pragma once

#include <filesystem>

namespace cairnmill::testing {

class CurrentDirectoryGuard {
 public:
  explicit CurrentDirectoryGuard(const std::filesystem::path& folder)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~CurrentDirectoryGuard() {
    std::error_code ignored;  // a destructor must not throw; the saved folder exists
    std::filesystem::current_path(saved_, ignored);
  }
  CurrentDirectoryGuard(const CurrentDirectoryGuard&) = delete;
  CurrentDirectoryGuard& operator=(const CurrentDirectoryGuard&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace cairnmill::testing

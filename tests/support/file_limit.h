// Running out of file descriptors on purpose: while a FileLimit lives, the process can
// open at most `spare` more files, so every open of the file layer beyond fails with
// EMFILE as it does in a process that has used up its descriptors.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace cairnmill::testing {

class FileLimit {
 public:
  explicit FileLimit(int spare) {
    getrlimit(RLIMIT_NOFILE, &saved_);
    // The lowest free descriptor: every one below it is taken, so a limit of lowest +
    // spare leaves at most `spare` to open.
    const int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);
    close(lowest);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(lowest + spare);
    setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~FileLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }
  FileLimit(const FileLimit&) = delete;
  FileLimit& operator=(const FileLimit&) = delete;

 private:
  rlimit saved_{};
};

}  // namespace cairnmill::testing

// Runs part of a test as another, ordinary user: root may write any file and follow any
// link, so the checks that protect one user's files from another need a second user.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace cairnmill::testing {

// "nobody" on Debian; the tests only need a user that is not the one running them.
inline constexpr uid_t kOtherUser = 65534;

// Only root can give a file to another user or become one.
inline bool CanActAsOtherUser() {
  return geteuid() == 0;
}

// Runs `body` in a child process as kOtherUser (its group too) and returns its exit
// status: what `body` returned, or -1 when the child could not become the user or died.
inline int RunAsOtherUser(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0) {
      _exit(255);
    }
    _exit(body());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child) return -1;
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 255) return -1;
  return WEXITSTATUS(status);
}

}  // namespace cairnmill::testing

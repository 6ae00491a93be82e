// Runs a program as a child process for the tests: arguments passed as
// they are (no shell), output captured, exit status returned.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill::testing {

struct ProgramResult {
  int status = -1;  // exit status, or 128 + signal
  std::string out;
  std::string err;
};

struct ProgramOptions {
  ProgramOptions(std::string workingDirectory = {}, std::vector<std::string> settings = {},
                 int timeout = 0)
      : directory(std::move(workingDirectory)),
        environment(std::move(settings)),
        timeoutSeconds(timeout) {}

  std::string directory;                       // working directory; empty: the test's own
  std::vector<std::string> environment;        // NAME=VALUE added to the test's environment
  int timeoutSeconds = 0;                      // killed with SIGTERM after this long (0: never)
  std::vector<std::pair<int, rlim_t>> limits;  // setrlimit(resource, limit) for the program
  std::function<void(pid_t)> whileRunning;     // runs in the test once the program started
};

// `standardOutput`: a file for stdout instead of the capture (result.out is then empty).
inline ProgramResult RunProgram(const std::vector<std::string>& argv,
                                const ProgramOptions& options = {},
                                const std::string& standardOutput = {}) {
  TempFolder capture;
  const std::string outPath = capture / "stdout";
  const std::string errPath = capture / "stderr";
  const pid_t child = fork();
  if (child == 0) {
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    const std::string& outFile = standardOutput.empty() ? outPath : standardOutput;
    const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const std::string& setting : options.environment)
      putenv(const_cast<char*>(setting.c_str()));
    if (options.timeoutSeconds > 0) alarm(static_cast<unsigned>(options.timeoutSeconds));
    for (const auto& [resource, value] : options.limits) {
      const rlimit limit{value, value};
      if (setrlimit(resource, &limit) != 0) _exit(126);
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The alarm survives exec; its default action ends the program like a timeout kill.
    execv(args[0], args.data());
    _exit(127);
  }
  ProgramResult result;
  if (options.whileRunning) options.whileRunning(child);
  int status = 0;
  waitpid(child, &status, 0);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = ReadFile(outPath);
  result.err = ReadFile(errPath);
  return result;
}

inline std::string BuildTool() {
  return std::string(CAIRNMILL_BINARY_DIR) + "/cairnmill-build";
}

// cairnmill-build run with `arguments` in `folder`, ended if it takes longer than
// `timeoutSeconds`.
inline ProgramResult Tool(const TempFolder& folder, std::vector<std::string> arguments,
                          int timeoutSeconds = 30) {
  arguments.insert(arguments.begin(), BuildTool());
  return RunProgram(arguments, ProgramOptions{folder.Path(), {}, timeoutSeconds});
}

// Where Debian puts the games and the programs that read what the builder writes.
inline const std::string kGamesFolder = "/usr/share/games/doom/";
inline const std::string kChocolateDoom = "/usr/games/chocolate-doom";
inline const std::string kZdbsp = "/usr/bin/zdbsp";
inline const std::string kDsdaDoom = "/usr/games/dsda-doom";

}  // namespace cairnmill::testing

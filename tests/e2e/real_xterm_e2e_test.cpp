// The tool in a real xterm on a virtual X server (Xvfb), keys typed through XTEST
// (xdotool). A stock xterm sends Alt+X as the character "ø" (C3 B8 in UTF-8); only with the
// Alt modes the tool sets does it send ESC x, which ends the tool.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/resting_screen.h"
#include "e2e/tmux_session.h"

namespace cairnmill::e2e {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string directories = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= directories.size()) {
    size_t end = directories.find(':', start);
    if (end == std::string::npos) end = directories.size();
    if (access((directories.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Starts a program with extra environment; its pid. Its output goes to `log`, or nowhere.
pid_t Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int keepFd = -1, const std::string& log = "/dev/null") {
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
    const int devNull = open("/dev/null", O_RDWR);
    const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(devNull, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  return child;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

// A started program, ended when the object goes.
struct Running {
  pid_t pid;
  ~Running() { Stop(pid); }
};

// An X server of its own; the display it took (":N"), or empty.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    server_ = Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp"},
                    {}, fds[1]);
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char number[16] = {};
    if (poll(&ready, 1, 10000) > 0 && read(fds[0], number, sizeof number - 1) > 0) {
      display_ = std::string(":") + std::to_string(std::atoi(number));
    }
    close(fds[0]);
  }
  ~VirtualDisplay() { Stop(server_); }
  const std::string& Name() const { return display_; }

 private:
  pid_t server_ = -1;
  std::string display_;
};

bool WaitForFileText(const fs::path& path, std::string& text, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::ifstream in(path);
    if (in && std::getline(in, text) && !text.empty()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

std::string FileText(const fs::path& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What a failed start leaves to read: xterm's own messages and the tool's.
std::string StartReport(const fs::path& folder) {
  return "xterm said: " + FileText(folder / "xterm.log") +
         "\nthe tool said: " + FileText(folder / "tool.log") +
         "\nexit status: " + FileText(folder / "status");
}

// A command line for xterm that runs `program` and writes its exit status and messages
// into `folder`.
std::vector<std::string> XtermRunning(const std::string& program, const fs::path& folder) {
  return {"xterm",
          "-geometry",
          "80x25+0+0",
          "-e",
          "sh",
          "-c",
          "\"$0\" 2>\"$1/tool.log\"; echo $? > \"$1/status\"",
          program,
          folder.string()};
}

TEST(RealXtermE2eTest, AltXEndsTheToolInAStockXterm) {
  for (const char* program : {"Xvfb", "xterm", "xdotool"}) {
    if (!OnPath(program))
      GTEST_SKIP() << program << " is not installed (Debian: xvfb xterm xdotool)";
  }
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const fs::path folder =
      fs::temp_directory_path() / ("cairnmill-xterm-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directory(folder);
  const std::vector<std::string> environment = {"DISPLAY=" + display.Name(), "LC_ALL=C.UTF-8"};
  std::string text;
  {
    // First the peer alone: an xterm that cannot give a program its terminal here says
    // nothing of ours.
    const Running probe{
        Start(XtermRunning("tty", folder), environment, -1, (folder / "xterm.log").string())};
    if (!WaitForFileText(folder / "status", text, std::chrono::seconds(60)) || text != "0") {
      const std::string report = StartReport(folder);
      fs::remove_all(folder);
      GTEST_SKIP() << "xterm runs no program on this machine; " << report;
    }
  }
  fs::remove(folder / "status");
  const Running xterm{
      Start(XtermRunning(Binary(), folder), environment, -1, (folder / "xterm.log").string())};
  const bool started = FindDescendant(xterm.pid, "cairnmill", std::chrono::seconds(60)) ||
                       WaitForFileText(folder / "status", text, std::chrono::milliseconds(0));
  ASSERT_TRUE(started) << "the tool did not start in xterm; " << StartReport(folder);
  setenv("DISPLAY", display.Name().c_str(), 1);
  // Keys go to the window under the pointer (there is no window manager). An Alt+X typed
  // before the tool has set its modes comes as "ø" and is dropped, so it is typed again
  // (for up to half a minute: a loaded machine maps the window late).
  RunCommand({"xdotool", "mousemove", "40", "40"});
  bool ended = WaitForFileText(folder / "status", text, std::chrono::milliseconds(0));
  for (int attempt = 0; attempt < 15 && !ended; ++attempt) {
    RunCommand({"xdotool", "key", "alt+x"});
    ended = WaitForFileText(folder / "status", text, std::chrono::milliseconds(2000));
  }
  const std::string report = StartReport(folder);
  fs::remove_all(folder);
  ASSERT_TRUE(ended) << "Alt+X did not end the tool in xterm; " << report;
  EXPECT_EQ(text, "0") << report;
}

}  // namespace
}  // namespace cairnmill::e2e

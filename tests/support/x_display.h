// What the engine tests need of a virtual X display: an Xvfb of its own, a program started
// on it in the background, screenshots read as pixels (xwd) and keys typed (xdotool).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace cairnmill::testing {

inline const std::string kXvfb = "/usr/bin/Xvfb";
inline const std::string kXwd = "/usr/bin/xwd";
inline const std::string kXdotool = "/usr/bin/xdotool";

// A program running in the background, its output (standard error too) in `log`, sent
// `stopSignal` when the object goes.
class BackgroundProgram {
 public:
  BackgroundProgram(const std::vector<std::string>& argv, const ProgramOptions& options,
                    const std::string& log, int keepFd = -1, int stopSignal = SIGKILL)
      : pid_(fork()), stopSignal_(stopSignal) {
    if (pid_ != 0) return;
    if (!options.directory.empty() && chdir(options.directory.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    for (const std::string& setting : options.environment)
      putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  ~BackgroundProgram() {
    if (pid_ <= 0) return;
    kill(pid_, stopSignal_);
    waitpid(pid_, nullptr, 0);
  }
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

 private:
  pid_t pid_;
  int stopSignal_;
};

// An X server of its own (640 x 480, 24 bits), on the display it took (empty if none
// started), ended with the object.
class VirtualDisplay {
 public:
  explicit VirtualDisplay(const std::string& log) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    // No key repeats: a machine's load can hold a typed key down past the repeat delay.
    server_.emplace(
        std::vector<std::string>{kXvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                 "640x480x24", "-nolisten", "tcp", "-ardelay", "60000"},
        ProgramOptions{}, log, fds[1], SIGTERM);  // it removes its lock file
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    char number[16] = {};
    if (poll(&ready, 1, 30000) > 0 && read(fds[0], number, sizeof number - 1) > 0)
      name_ = ":" + std::to_string(std::atoi(number));
    close(fds[0]);
  }
  const std::string& Name() const { return name_; }

  // Types `keys` (xdotool's names) into the window under the pointer, which is moved to the
  // middle of the screen first (with no window manager, keys go where the pointer is).
  void Type(const std::vector<std::string>& keys) const {
    std::vector<std::string> command{kXdotool, "mousemove", "320", "240", "key", "--delay", "200"};
    command.insert(command.end(), keys.begin(), keys.end());
    RunProgram(command, ProgramOptions{{}, {"DISPLAY=" + name_}, 30});
  }

  // The whole screen as an X window dump; empty when none could be taken, and then what
  // xwd said is LastError().
  std::string Screenshot() {
    TempFolder folder;
    const ProgramResult shot = RunProgram({kXwd, "-root", "-silent", "-display", name_},
                                          ProgramOptions{{}, {}, 30}, folder / "shot.xwd");
    if (shot.status != 0) lastError_ = "xwd: " + std::to_string(shot.status) + " " + shot.err;
    return ReadFile(folder / "shot.xwd");
  }
  const std::string& LastError() const { return lastError_; }

 private:
  std::optional<BackgroundProgram> server_;
  std::string name_;
  std::string lastError_;
};

// The pixels of an X window dump of 24 or 32 bits a pixel.
class XwdImage {
 public:
  explicit XwdImage(const std::string& dump) {
    if (dump.size() < 100) return;
    const uint32_t headerSize = Field(dump, 0);
    width_ = Field(dump, 4);
    height_ = Field(dump, 5);
    bytesPerLine_ = Field(dump, 12);
    const uint32_t colours = Field(dump, 19);
    const size_t start = size_t{headerSize} + size_t{colours} * 12;
    if (Field(dump, 11) != 32 || dump.size() < start + size_t{height_} * bytesPerLine_) {
      width_ = height_ = 0;
      return;
    }
    pixels_ = dump.substr(start, size_t{height_} * bytesPerLine_);
  }
  int Width() const { return static_cast<int>(width_); }
  int Height() const { return static_cast<int>(height_); }
  // The colour at x, y, its three bytes as one number.
  uint32_t At(int x, int y) const {
    const size_t at = static_cast<size_t>(y) * bytesPerLine_ + static_cast<size_t>(x) * 4;
    return static_cast<uint8_t>(pixels_[at]) | static_cast<uint8_t>(pixels_[at + 1]) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(pixels_[at + 2])) << 16;
  }

 private:
  // The header's field `index`, a big-endian 32-bit number.
  static uint32_t Field(const std::string& dump, size_t index) {
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<uint8_t>(dump[index * 4 + i]);
    return value;
  }

  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t bytesPerLine_ = 0;
  std::string pixels_;
};

}  // namespace cairnmill::testing

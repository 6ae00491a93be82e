// A child process that takes a pseudo-terminal with the real terminal platform, reads
// keys with WaitKey and reports them through a pipe, while the test types bytes the way a
// terminal sends them and reads everything the child writes.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/keyboard.h"
#include "platform/terminal/terminal_platform.h"

namespace cairnmill {

using std::chrono::milliseconds;

// Long enough that the test's short pauses inside a sequence never reach it on a loaded
// machine, short enough that a lone Esc settles quickly.
inline constexpr const char* kTestEscDelay = "500";

// A dialog as the tool draws them: a double frame, a title, a field, a single-line box
// and a shade beside and below (code page 437).
inline void PaintDialog(Console& console) {
  constexpr int kTop = 6, kLeft = 15, kBottom = 16, kRight = 60;
  for (int row = kTop; row <= kBottom; ++row) {
    console.SetColors(15, 1);
    const bool edge = row == kTop || row == kBottom;
    console.WriteAt(row, kLeft, std::string(1, edge ? (row == kTop ? '\xc9' : '\xc8') : '\xba'));
    console.WriteAt(row, kLeft + 1, std::string(kRight - kLeft - 1, edge ? '\xcd' : ' '));
    console.WriteAt(row, kRight, std::string(1, edge ? (row == kTop ? '\xbb' : '\xbc') : '\xba'));
    console.SetColors(8, 0);
    console.WriteAt(row + 1, kRight + 1, "\xb0\xb0");
  }
  console.WriteAt(kBottom + 1, kLeft + 2, std::string(kRight - kLeft, '\xb0'));
  console.SetColors(14, 1);
  console.WriteAt(kTop, kLeft + 18, " Load file ");
  console.SetColors(0, 7);
  console.WriteAt(kTop + 2, kLeft + 3, "Name: ");
  console.WriteAt(kTop + 2, kLeft + 9, std::string(12, ' '));
  console.SetColors(15, 1);
  console.WriteAt(kTop + 4, kLeft + 3, "\xda" + std::string(38, '\xc4') + "\xbf");
  std::string files = " FREEDOOM1.WAD  FREEDOOM2.WAD  FREEDM.WAD";
  files.resize(38, ' ');
  for (int row = kTop + 5; row < kBottom - 2; ++row) {
    console.WriteAt(row, kLeft + 3, "\xb3" + files + "\xb3");
  }
  console.WriteAt(kBottom - 2, kLeft + 3, "\xc0" + std::string(38, '\xc4') + "\xd9");
}

// Runs in the child: the ESCDELAY to set, or nullptr for the tool's own default, and the
// locale (C.UTF-8, or C for the terminal's line-drawing set).
[[noreturn]] inline void ReportKeys(int keysFd, const char* escDelay,
                                    const char* locale = "C.UTF-8") {
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", locale, 1);
  if (escDelay) {
    setenv("ESCDELAY", escDelay, 1);
  } else {
    unsetenv("ESCDELAY");
  }
  try {
    TerminalPlatform terminal;
    // A screen of many colours, as the tool's are: a whole frame of it is bigger than one
    // write and goes out in synchronized output.
    Console& console = terminal.platform().console;
    auto paint = [&console](int cells, char shift) {
      for (int cell = 0; cell < cells; ++cell) {
        const int row = 1 + cell / Console::kColumns, column = 1 + cell % Console::kColumns;
        console.SetColors((row + column) % 16, (row * 3 + column) % 8);
        console.WriteAt(row, column,
                        std::string(1, static_cast<char>('A' + (row + column + shift) % 26)));
      }
    };
    paint(Console::kRows * Console::kColumns, 0);
    char shift = 0;
    for (;;) {
      const Key key = WaitKey(terminal.platform().keyboard);
      // A digit d paints the first d x 20 cells anew: frames of some 400 to 4,000 bytes.
      if (!key.extended && key.code >= '1' && key.code <= '9')
        paint((key.code - '0') * 20, ++shift);
      if (!key.extended && key.code == '0') PaintDialog(console);
      const uint8_t report[2] = {static_cast<uint8_t>(key.extended ? 1 : 0), key.code};
      if (write(keysFd, report, 2) != 2) _exit(4);
    }
  } catch (...) {
    _exit(3);
  }
}

class TerminalKeyboardTest : public testing::Test {
 protected:
  virtual const char* EscDelay() const { return kTestEscDelay; }
  // What the child of the pseudo-terminal runs: the tool's terminal, reporting its keys.
  [[noreturn]] virtual void RunInChild(int keysFd) { ReportKeys(keysFd, EscDelay()); }

  void SetUp() override {
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      close(keys[0]);
      RunInChild(keys[1]);
    }
    close(keys[1]);
    keys_ = keys[0];
    // The terminal's output must be read, or the child blocks once the buffer is full.
    drain_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        const std::lock_guard<std::mutex> lock(outputMutex_);
        output_.append(buffer, static_cast<size_t>(n));
      }
    });
  }

  void TearDown() override {
    if (child_ > 0 && !ended_) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
    if (keys_ >= 0) close(keys_);
    if (drain_.joinable()) drain_.join();
    if (master_ >= 0) close(master_);
  }

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // The next key the child read, or nullopt when none comes within the time.
  std::optional<Key> NextKey(milliseconds timeout = milliseconds(10000)) {
    pollfd in{keys_, POLLIN, 0};
    if (poll(&in, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
    uint8_t report[2];
    if (read(keys_, report, 2) != 2) return std::nullopt;
    return report[0] ? Key::Extended(report[1]) : Key::Char(report[1]);
  }

  // Gives the terminal a new size.
  void Resize(unsigned short columns, unsigned short rows) {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ASSERT_EQ(ioctl(master_, TIOCSWINSZ, &size), 0);
  }

  // Whether the child has written the text since the last call found one, within the time.
  bool WaitForOutput(std::string_view text, milliseconds timeout = milliseconds(10000)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      {
        const std::lock_guard<std::mutex> lock(outputMutex_);
        const size_t found = output_.find(text, seen_);
        if (found != std::string::npos) {
          seen_ = found + text.size();
          return true;
        }
      }
      std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
  }

  // Everything the child has written once it has written nothing for a while.
  std::string QuietOutput(milliseconds quiet = milliseconds(150)) {
    std::string last = Output();
    for (;;) {
      std::this_thread::sleep_for(quiet);
      std::string now = Output();
      if (now.size() == last.size()) return now;
      last = std::move(now);
    }
  }

  // Everything the child has written so far.
  std::string Output() {
    const std::lock_guard<std::mutex> lock(outputMutex_);
    return output_;
  }

  // Waits for the child's end; its wait status.
  int WaitForEnd() {
    int status = 0;
    waitpid(child_, &status, 0);
    ended_ = true;
    return status;
  }

  pid_t child_ = -1;
  int master_ = -1;
  int keys_ = -1;
  bool ended_ = false;
  size_t seen_ = 0;
  std::thread drain_;
  std::mutex outputMutex_;
  std::string output_;
};

}  // namespace cairnmill

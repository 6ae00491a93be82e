// The real terminal keyboard on a pseudo-terminal: a child process takes the terminal,
// reads keys with WaitKey and reports them through a pipe, while the test types bytes
// the way a terminal sends them, sometimes split over several writes.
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
#include <string>
#include <thread>

#include "platform/keyboard.h"
#include "platform/terminal/terminal_platform.h"

namespace cairnmill {
namespace {

using std::chrono::milliseconds;

// Long enough that the test's short pauses inside a sequence never reach it on a loaded
// machine, short enough that a lone Esc settles quickly.
constexpr const char* kEscDelay = "500";

[[noreturn]] void ReportKeys(int keysFd) {
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("ESCDELAY", kEscDelay, 1);
  try {
    TerminalPlatform terminal;
    for (;;) {
      const Key key = WaitKey(terminal.platform().keyboard);
      const uint8_t report[2] = {static_cast<uint8_t>(key.extended ? 1 : 0), key.code};
      if (write(keysFd, report, 2) != 2) _exit(4);
    }
  } catch (...) {
    _exit(3);
  }
}

class TerminalKeyboardTest : public testing::Test {
 protected:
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
      ReportKeys(keys[1]);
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

TEST_F(TerminalKeyboardTest, KeysArriveDecodedWholeAndInOrder) {
  struct Step {
    std::vector<std::string> writes;  // with a short pause between them
    Key expected;
  };
  const Step steps[] = {
      {{"a"}, Key::Char('a')},
      {{"\r"}, Key::Char(13)},
      {{"\x7f"}, Key::Char(8)},
      {{"\x1bx"}, Key::Extended(scan::kAltX)},
      {{"\x1b", "[", "A"}, Key::Extended(scan::kUp)},
      {{"\x1bO", "P"}, Key::Extended(scan::kF1)},
      {{"\x1b[1;3", "P"}, Key::Extended(scan::kAltF1)},
      {{"\x1b[[A"}, Key::Extended(scan::kF1)},
      {{"\x1b[4~"}, Key::Extended(scan::kEnd)},
      {{"\x1b[1;5A", "q"}, Key::Char('q')},  // Ctrl+Up is no key of ours: dropped whole
      {{"\x13"}, Key::Char(19)},             // Ctrl+S is a key, not flow control
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.writes.front());
    for (size_t i = 0; i < step.writes.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(milliseconds(20));
      Type(step.writes[i]);
    }
    const std::optional<Key> key = NextKey();
    ASSERT_TRUE(key);
    EXPECT_EQ(*key, step.expected);
  }
}

TEST_F(TerminalKeyboardTest, LoneEscIsTheEscKeyOnceTheDelayHasPassed) {
  Type("\x1b");
  EXPECT_FALSE(NextKey(milliseconds(100))) << "Esc taken before its delay";
  const std::optional<Key> esc = NextKey();
  ASSERT_TRUE(esc);
  EXPECT_EQ(*esc, Key::Char(27));
  Type("x");
  const std::optional<Key> x = NextKey();
  ASSERT_TRUE(x);
  EXPECT_EQ(*x, Key::Char('x'));
}

TEST_F(TerminalKeyboardTest, KeysTypedWhileTheScreenIsTooSmallAreDropped) {
  Type("a");
  ASSERT_TRUE(NextKey());  // the child has the terminal
  Resize(70, 20);
  ASSERT_TRUE(WaitForOutput("the terminal is 70 x 20"));
  // A lone Esc settles while the screen cannot be seen: it must not close what the user
  // cannot see once the screen comes back.
  Type("b");
  std::this_thread::sleep_for(milliseconds(100));
  Type("\x1b");
  std::this_thread::sleep_for(milliseconds(1000));  // well past the Esc delay
  Resize(80, 25);
  ASSERT_TRUE(WaitForOutput("\x1b[2J"));  // the screen is drawn afresh at the new size
  Type("c");
  const std::optional<Key> key = NextKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, Key::Char('c'));
}

TEST_F(TerminalKeyboardTest, SigtermEndsTheWaitAndHandsTheTerminalBack) {
  Type("a");
  ASSERT_TRUE(NextKey());  // the child has the terminal and waits for the next key
  kill(child_, SIGTERM);
  const int status = WaitForEnd();
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  close(keys_);
  keys_ = -1;
  drain_.join();
  // xterm's way back to the normal screen, after the alternate screen was entered.
  const size_t entered = output_.find("\x1b[?1049h");
  const size_t left = output_.rfind("\x1b[?1049l");
  ASSERT_NE(entered, std::string::npos);
  ASSERT_NE(left, std::string::npos);
  EXPECT_GT(left, entered);
}

}  // namespace
}  // namespace cairnmill

// The real terminal keyboard on a pseudo-terminal: a child process takes the terminal,
// reads keys with WaitKey and reports them through a pipe, while the test types bytes
// the way a terminal sends them, sometimes split over several writes.
#include "platform/terminal_pty_fixture.h"

namespace cairnmill {
namespace {

using std::chrono::milliseconds;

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

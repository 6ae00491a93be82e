// What the real terminal platform sends to the terminal and what it makes of slow or odd
// input, on a pseudo-terminal: xterm's Alt modes set and the user's own put back, frames in
// synchronized output, a stop and continue from outside, sequences split by a slow link.
#include <termios.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/terminal/frame_output.h"
#include "platform/terminal/look_changes.h"
#include "platform/terminal_pty_fixture.h"

namespace cairnmill {
namespace {

using std::chrono::milliseconds;

constexpr std::string_view kSaveAndSetAltModes = "\x1b[?1036;1039s\x1b[?1036;1039h";
constexpr std::string_view kRestoreAltModes = "\x1b[?1036;1039r";

TEST_F(TerminalKeyboardTest, AltModesAreSetAndTheUsersOwnComeBackAtTheEnd) {
  ASSERT_TRUE(WaitForOutput(kSaveAndSetAltModes));
  // xterm's Meta forms without those modes: Alt+X as "ø" in UTF-8 is a character, and the
  // tool takes no non-ASCII characters. With them it sends ESC x.
  Type("\xc3\xb8");
  Type("a");
  std::optional<Key> key = NextKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, Key::Char('a')) << "the ø was taken for a key";
  Type("\x1bx");
  key = NextKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, Key::Extended(scan::kAltX));
  kill(child_, SIGTERM);
  WaitForEnd();
  close(keys_);
  keys_ = -1;
  drain_.join();
  const size_t set = output_.find(kSaveAndSetAltModes);
  const size_t restored = output_.rfind(kRestoreAltModes);
  ASSERT_NE(restored, std::string::npos);
  EXPECT_GT(restored, set);
}

TEST_F(TerminalKeyboardTest, EachFrameGoesOutInSynchronizedOutput) {
  ASSERT_TRUE(WaitForOutput("\x1b[?2026h"));
  ASSERT_TRUE(WaitForOutput("\x1b[?2026l"));
  const std::string output = Output();
  const size_t begin = output.find("\x1b[?2026h");
  // The alternate screen and the first frame's drawing sit inside the pair.
  EXPECT_LT(begin, output.find("\x1b[H"));
  EXPECT_GT(output.find("\x1b[?2026l"), output.find("\x1b[H"));
}

// A pseudo-terminal hands its reader a write in pieces of 2,048 bytes: every frame longer
// than that is inside the pair, and a frame without the pair fits one piece.
TEST_F(TerminalKeyboardTest, AFrameOverOnePieceOfTheTerminalGoesOutInSynchronizedOutput) {
  Type("a");
  ASSERT_TRUE(NextKey());
  ASSERT_TRUE(WaitForOutput("\x1b[?2026l"));
  std::vector<size_t> longerThanAPiece;
  for (const char digit : std::string("123456789")) {
    const size_t before = QuietOutput().size();
    Type(std::string(1, digit));
    ASSERT_TRUE(NextKey());
    const std::string frame = QuietOutput().substr(before);
    SCOPED_TRACE(std::string("a frame of ") + std::to_string(frame.size()) + " bytes");
    ASSERT_FALSE(frame.empty());
    const bool paired = frame.starts_with("\x1b[?2026h") && frame.ends_with("\x1b[?2026l");
    if (frame.size() > 2048) {
      longerThanAPiece.push_back(frame.size());
      EXPECT_TRUE(paired);
    } else if (!paired) {
      EXPECT_EQ(frame.find("\x1b[?2026"), std::string::npos);
    }
  }
  // The sizes this test is about: over one piece, within two.
  EXPECT_TRUE(std::any_of(longerThanAPiece.begin(), longerThanAPiece.end(),
                          [](size_t size) { return size <= 4096; }));
}

// The bytes of the frame that draws a dialog (PaintDialog) on a screen of many colours, in
// a locale: the real terminal platform in a child on a pseudo-terminal, read whole.
size_t DialogFrameBytes(const char* locale) {
  int keys[2];
  if (pipe(keys) != 0) return 0;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child == 0) {
    close(keys[0]);
    ReportKeys(keys[1], kTestEscDelay, locale);
  }
  close(keys[1]);
  auto readQuiet = [master] {
    std::string got;
    char buffer[4096];
    for (pollfd in{master, POLLIN, 0}; poll(&in, 1, 300) > 0;) {
      const ssize_t n = read(master, buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<size_t>(n));
    }
    return got;
  };
  readQuiet();
  size_t bytes = 0;
  if (write(master, "0", 1) == 1) bytes = readQuiet().size();
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  close(master);
  close(keys[0]);
  return bytes;
}

// Outside UTF-8 the frames and shades come from the terminal's line-drawing set, switched
// in and out around each run of them: that costs no more than a fifth over the same frame's
// three bytes a character in UTF-8.
TEST(LineDrawingBytesTest, ADialogOutsideUtf8CostsAtMostAFifthMoreThanInUtf8) {
  const size_t utf8 = DialogFrameBytes("C.UTF-8");
  const size_t lineDrawing = DialogFrameBytes("C");
  ASSERT_GT(utf8, 1000u);
  ASSERT_GT(lineDrawing, 0u);
  EXPECT_LE(static_cast<double>(lineDrawing), 1.2 * static_cast<double>(utf8))
      << lineDrawing << " bytes against " << utf8 << " in UTF-8";
}

// ncurses ends each frame with plain colours and begins the next by setting them again:
// where a frame sets one run of colours and the next begins with the same, both are left
// out; anything else gets the held reset first, as ncurses counts on.
TEST(CarryColoursTest, ARepeatedSettingAndItsResetAreLeftOut) {
  const std::string tint = "\x1b[38;5;16m\x1b[48;5;248m";  // 0 on 7, the clock's colours
  const std::string reset = "\x1b(B\x1b[m\x1b[39;49m\x1b[37m\x1b[40m";
  const std::string other = "\x1b[38;5;231m\x1b[48;5;19m";
  const struct {
    const char* what;
    std::string frame;
    std::string sent;
  } steps[] = {
      {"a first tick: the reset is held", "\b" + tint + "3" + reset, "\b" + tint + "3"},
      {"the next tick: its characters only", "\b" + tint + "4" + reset, "\b4"},
      {"the cursor alone: nothing changes", "\x1b[5;14H", "\x1b[5;14H"},
      {"a move after the reset is kept", "\b" + tint + "5" + reset + "\x1b[5;14H", "\b5\x1b[5;14H"},
      {"other colours: the reset first", "\x1b[2;3H" + other + "x" + reset,
       reset + "\x1b[2;3H" + other + "x"},
      {"plain text: the reset first", "\x1b[2;3Hy", reset + "\x1b[2;3Hy"},
      {"two runs: the frame keeps its reset", tint + "1" + other + "2" + reset,
       tint + "1" + other + "2" + reset},
      {"nothing held: nothing added", "\x1b[2Jz", "\x1b[2Jz"},
      {"held again", tint + "6" + reset, tint + "6"},
      {"an erase paints: the reset first", "\x1b[H\x1b[2J", reset + "\x1b[H\x1b[2J"},
  };
  ColourCarry carry;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(CarryColours(step.frame, carry), step.sent);
  }
}

// ncurses sets the look through the terminal's sgr, a full reset each time: each run of
// changes goes out as the difference it makes, or as it is when any of it is not understood.
TEST(ShortenLookChangesTest, EachRunOfChangesIsSentAsTheDifferenceItMakes) {
  const std::string grey = "\x1b[38;5;16m\x1b[48;5;248m";  // 0 on 7
  const std::string shade = "\x1b[38;5;240m\x1b[48;5;16m";
  const std::string lines = "\x1b(0\x1b[0m";  // xterm's sgr with the line-drawing set
  const std::string text = "\x1b(B\x1b[0m";
  const std::string plain = "\x1b(B\x1b[m\x1b[39;49m\x1b[37m\x1b[40m";
  const std::string kSave =
                        "\x1b"
                        "7",
                    kRestore =
                        "\x1b"
                        "8";  // DECSC, DECRC
  const struct {
    const char* what;
    std::string frame;
    std::string sent;
  } steps[] = {
      {"nothing known yet: all of it, once", plain + grey + "a", "\x1b(B\x1b[0;38;5;16;48;5;248ma"},
      {"into the line-drawing set, colours as they are", lines + grey + "lqk", "\x1b(0lqk"},
      {"out of it again", text + grey + " x", "\x1b(B x"},
      {"another colour alone", lines + shade + "aa", "\x1b(0\x1b[38;5;240;48;5;16maa"},
      {"a reset at a line's end, over the cursor moves to the next",
       text + plain + "\r\x1b[4d" + lines + shade + text + grey + " ",
       "\x1b(B\x1b[38;5;16;48;5;248m\r\x1b[4d "},
      {"the same colours again: nothing", grey + "b", "b"},
      {"an attribute more: from a reset", "\x1b[0;1m" + grey + "c", "\x1b[0;1;38;5;16;48;5;248mc"},
      {"and less again", "\x1b[22md", "\x1b[0;38;5;16;48;5;248md"},
      {"an erase paints in the colours before it", plain + "\x1b[K" + grey + "e",
       "\x1b[37;40m\x1b[K\x1b[38;5;16;48;5;248me"},
      {"the Linux console: font 10 and shift out",
       "\x1b[0;10m\x0e" + grey + "q\x1b[0;10m\x0f" + grey + "f",
       "\x1b[10m\x0eq\x0f"
       "f"},
      {"a colour spelt with colons is not understood: as it is", "\x1b[38:5:1mg", "\x1b[38:5:1mg"},
      {"then nothing is known: the next change in full", grey + "h",
       "\x1b[38;5;16m\x1b[48;5;248mh"},
      {"a reset makes it known again", plain + "i", "\x1b(B\x1b[0;37;40mi"},
      {"a saved cursor holds a look: not passed over, nor known after",
       grey + kSave + plain + kRestore + "j",
       "\x1b[38;5;16;48;5;248m" + kSave + "\x1b(B\x1b[0;37;40m" + kRestore + "j"},
      {"after a restored cursor nothing is known", grey + "k", "\x1b[38;5;16m\x1b[48;5;248mk"},
  };
  TerminalLook look;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(ShortenLookChanges(step.frame, look), step.sent);
  }
}

size_t Count(const std::string& text, std::string_view part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// A SIGWINCH that changes nothing writes nothing; a burst of resizes is drawn once.
TEST_F(TerminalKeyboardTest, ResizesAreDrawnOnceAfterTheBurstAndNotAtAllWithoutAChange) {
  Type("a");
  ASSERT_TRUE(NextKey());
  ASSERT_TRUE(WaitForOutput("\x1b[?2026l"));
  const size_t before = Output().size();
  kill(child_, SIGWINCH);
  std::this_thread::sleep_for(milliseconds(400));
  EXPECT_EQ(Output().size(), before) << "a SIGWINCH without a change of size wrote something";
  for (int i = 1; i <= 20; ++i) {
    Resize(static_cast<unsigned short>(80 + i), static_cast<unsigned short>(25 + i % 3));
  }
  std::this_thread::sleep_for(milliseconds(800));
  EXPECT_EQ(Count(Output().substr(before), "\x1b[?2026h"), 1u);
}

// A drag: resizes 100 ms apart for five seconds, faster than a frame of the whole screen is
// worth, are drawn a few times on the way and at the last size.
TEST_F(TerminalKeyboardTest, ResizesAHundredMillisecondsApartAreDrawnAFewTimes) {
  Type("a");
  ASSERT_TRUE(NextKey());
  ASSERT_TRUE(WaitForOutput("\x1b[?2026l"));
  const size_t before = Output().size();
  for (int i = 1; i <= 50; ++i) {
    Resize(static_cast<unsigned short>(81 + i % 2), static_cast<unsigned short>(25 + i % 3));
    std::this_thread::sleep_for(milliseconds(100));
  }
  const size_t beforeLast = Output().size();
  Resize(90, 30);
  const std::string output = QuietOutput(milliseconds(1500));
  const size_t frames = Count(output.substr(before), "\x1b[?2026h");
  EXPECT_GE(frames, 3u) << "a drag of five seconds is drawn on the way";
  EXPECT_LE(frames, 8u) << "the drag's resizes were drawn one by one";
  EXPECT_GE(Count(output.substr(beforeLast), "\x1b[?2026h"), 1u) << "the last size was not drawn";
}

// kill -STOP, then the shell's own modes (a line at a time, echoed), then kill -CONT: the
// tool takes its modes back and draws its screen again.
TEST_F(TerminalKeyboardTest, AfterStopAndContinueTheModesAndTheScreenComeBack) {
  Type("a");
  ASSERT_TRUE(NextKey());
  ASSERT_TRUE(WaitForOutput("\x1b[?2026l"));
  ASSERT_EQ(kill(child_, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(waitpid(child_, &status, WUNTRACED), child_);
  ASSERT_TRUE(WIFSTOPPED(status));
  termios modes{};
  ASSERT_EQ(tcgetattr(master_, &modes), 0);
  modes.c_lflag |= ICANON | ECHO;
  ASSERT_EQ(tcsetattr(master_, TCSANOW, &modes), 0);
  ASSERT_EQ(kill(child_, SIGCONT), 0);
  EXPECT_TRUE(WaitForOutput("\x1b[?1036;1039h"));
  EXPECT_TRUE(WaitForOutput("\x1b[?2026h")) << "no repaint after SIGCONT";
  Type("b");  // no Enter: the tool reads key by key again
  const std::optional<Key> key = NextKey(milliseconds(3000));
  ASSERT_TRUE(key) << "keys wait for Enter after SIGCONT";
  EXPECT_EQ(*key, Key::Char('b'));
  ASSERT_EQ(tcgetattr(master_, &modes), 0);
  EXPECT_EQ(modes.c_lflag & (ICANON | ECHO), 0u);
}

// Ctrl+Z hands the shell its own Alt modes before the stop, and the tool takes its own
// back when it goes on. Here no shell waits to take the terminal (the tool leads its own
// session), so the kernel drops the stop and the tool goes straight on.
TEST_F(TerminalKeyboardTest, CtrlZPutsTheUsersAltModesBackUntilTheToolGoesOn) {
  ASSERT_TRUE(WaitForOutput(kSaveAndSetAltModes));
  Type("a");
  ASSERT_TRUE(NextKey());
  // ncurses ignores SIGTSTP while it updates the screen (the clock's tick, say), so a
  // Ctrl+Z typed just then is lost, as it is for a user: it is typed again until one lands.
  bool handedBack = false;
  for (int tries = 0; tries < 5 && !handedBack; ++tries) {
    Type("\x1a");  // Ctrl+Z
    handedBack = WaitForOutput(kRestoreAltModes, milliseconds(2000));
  }
  ASSERT_TRUE(handedBack) << "the shell would keep the tool's Alt modes";
  EXPECT_TRUE(WaitForOutput("\x1b[?1036;1039h")) << "the tool went on without its Alt modes";
  Type("c");
  ASSERT_TRUE(NextKey());
  EXPECT_TRUE(WaitForOutput("\x1b[?2026h")) << "the screen it left was not drawn again";
  Type("\x1bx");
  const std::optional<Key> key = NextKey();
  ASSERT_TRUE(key);
  EXPECT_EQ(*key, Key::Extended(scan::kAltX));
}

// The child is a shell in small, with job control: the tool runs in a process group of its
// own in the terminal's foreground. When it stops, the shell takes the terminal back, the
// user turns 1036 on there (printf '\e[?1036h'), and the shell puts the tool back in the
// foreground (fg).
class JobControlTest : public TerminalKeyboardTest {
 protected:
  static constexpr std::string_view kAtTheShell = "<at the shell>";
  static constexpr std::string_view kUsersChange = "\x1b[?1036h";

  [[noreturn]] void RunInChild(int keysFd) override {
    for (const int signal : {SIGTSTP, SIGTTOU, SIGTTIN}) std::signal(signal, SIG_IGN);
    const pid_t tool = fork();
    if (tool == 0) {
      setpgid(0, 0);
      tcsetpgrp(STDIN_FILENO, getpid());
      for (const int signal : {SIGTSTP, SIGTTOU, SIGTTIN}) std::signal(signal, SIG_DFL);
      ReportKeys(keysFd, EscDelay());
    }
    setpgid(tool, tool);
    tcsetpgrp(STDIN_FILENO, tool);
    int status = 0;
    for (;;) {
      if (waitpid(tool, &status, WUNTRACED) != tool) _exit(5);
      if (!WIFSTOPPED(status)) _exit(0);
      tcsetpgrp(STDIN_FILENO, getpgrp());
      const std::string atShell = std::string(kUsersChange) + std::string(kAtTheShell);
      if (write(STDOUT_FILENO, atShell.data(), atShell.size()) < 0) _exit(6);
      tcsetpgrp(STDIN_FILENO, tool);
      kill(-tool, SIGCONT);
    }
  }
};

// The Alt modes as xterm keeps them, from everything written to the terminal: each mode is
// set (h), reset (l), saved (s) into one slot of its own or restored (r) from it.
struct AltModes {
  std::map<int, bool> now{{1036, false}, {1039, false}};  // the user's before the tool
  std::map<int, bool> saved;

  void Apply(const std::string& output) {
    for (size_t at = output.find("\x1b[?"); at != std::string::npos;
         at = output.find("\x1b[?", at + 1)) {
      const size_t end = output.find_first_not_of("0123456789;", at + 3);
      if (end == std::string::npos) return;
      const char action = output[end];
      std::istringstream numbers(output.substr(at + 3, end - at - 3));
      for (std::string number; std::getline(numbers, number, ';');) {
        const int mode = number.empty() ? 0 : std::stoi(number);
        if (!now.contains(mode)) continue;
        if (action == 'h' || action == 'l') now[mode] = action == 'h';
        if (action == 's') saved[mode] = now[mode];
        if (action == 'r' && saved.contains(mode)) now[mode] = saved[mode];
      }
    }
  }
};

TEST_F(JobControlTest, AnAltModeChangedAtTheShellWhileStoppedIsTheOneLeftAtTheEnd) {
  ASSERT_TRUE(WaitForOutput(kSaveAndSetAltModes));
  Type("a");
  ASSERT_TRUE(NextKey());
  // A Ctrl+Z typed while ncurses updates the screen is lost (see above): typed again.
  bool stopped = false;
  for (int tries = 0; tries < 5 && !stopped; ++tries) {
    Type("\x1a");
    stopped = WaitForOutput(kAtTheShell, milliseconds(2000));
  }
  ASSERT_TRUE(stopped) << "the tool did not stop";
  ASSERT_TRUE(WaitForOutput("\x1b[?1036;1039h")) << "the tool went on without its Alt modes";
  Type("c");
  ASSERT_TRUE(NextKey());
  Type("\x03");  // Ctrl+C ends the tool; the shell ends with it
  WaitForEnd();
  close(keys_);
  keys_ = -1;
  drain_.join();
  AltModes modes;
  modes.Apply(output_);
  EXPECT_TRUE(modes.now[1036]) << "the user's change at the shell was undone";
  EXPECT_FALSE(modes.now[1039]);
}

// The terminal shrinks and grows back before the tool looks at its size: the cells the
// terminal cut off are drawn again, in one frame that starts from a cleared screen.
TEST_F(TerminalKeyboardTest, AShrinkAndGrowBackIsDrawnAfreshOnce) {
  Type("a");
  ASSERT_TRUE(NextKey());
  ASSERT_TRUE(WaitForOutput("\x1b[?2026l"));
  const size_t before = Output().size();
  Resize(60, 20);
  Resize(80, 25);
  ASSERT_TRUE(WaitForOutput("\x1b[?2026l")) << "nothing was drawn after the resize";
  std::this_thread::sleep_for(milliseconds(600));
  const std::string after = Output().substr(before);
  EXPECT_EQ(Count(after, "\x1b[?2026h"), 1u);
  EXPECT_NE(after.find("\x1b[H\x1b[2J"), std::string::npos) << "the screen was not cleared";
}

// With the tool's own Esc delay (25 ms), as on a slow ssh link.
class DefaultEscDelayTest : public TerminalKeyboardTest {
 protected:
  const char* EscDelay() const override { return nullptr; }
};

TEST_F(DefaultEscDelayTest, SequencesSplitBySixtyMillisecondsStayWholeKeys) {
  struct Step {
    std::vector<std::string> writes;  // 60 ms apart
    std::vector<Key> expected;
  };
  const Step steps[] = {
      {{"\x1b[", "B"}, {Key::Extended(scan::kDown)}},
      {{"\x1bO", "P"}, {Key::Extended(scan::kF1)}},
      {{"\x1b[1", "5~"}, {Key::Extended(scan::kF1 + 4)}},
      {{"\x1b[M", " !", "!"}, {}},                     // an X10 mouse report
      {{"\x1b]11;rgb:0000/", "0000/0000\x1b\\"}, {}},  // a colour reply
      // A lone Esc still settles after 25 ms: the x after it is only a letter.
      {{"\x1b", "x"}, {Key::Char(27), Key::Char('x')}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.writes.front());
    for (size_t i = 0; i < step.writes.size(); ++i) {
      if (i > 0) std::this_thread::sleep_for(milliseconds(60));
      Type(step.writes[i]);
    }
    Type("z");  // marks the end of the step
    std::vector<Key> keys;
    for (;;) {
      const std::optional<Key> key = NextKey();
      ASSERT_TRUE(key);
      if (*key == Key::Char('z')) break;
      keys.push_back(*key);
    }
    EXPECT_EQ(keys, step.expected);
  }
}

}  // namespace
}  // namespace cairnmill

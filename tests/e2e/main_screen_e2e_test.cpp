// The real cairnmill binary in a real terminal (tmux): the resting screen cell by cell
// against a headless run of the same code, the clock, the way out, resizing, signals.
#include <gtest/gtest.h>
#include <time.h>

#include <csignal>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "e2e/resting_screen.h"
#include "e2e/tmux_session.h"
#include "platform/cp437.h"
#include "support/headless.h"
#include "support/tool_version.h"

namespace cairnmill::e2e {
namespace {

// Seconds since midnight of "hh:mm:ss", or -1.
int SecondsOfDay(const std::string& text) {
  static const std::regex kTime("([01][0-9]|2[0-3]):([0-5][0-9]):([0-5][0-9])");
  std::smatch m;
  if (!std::regex_match(text, m, kTime)) return -1;
  return std::stoi(m[1]) * 3600 + std::stoi(m[2]) * 60 + std::stoi(m[3]);
}

int LocalSecondsOfDay() {
  const time_t now = time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

int DistanceInDay(int a, int b) {
  const int d = std::abs(a - b) % 86400;
  return std::min(d, 86400 - d);
}

TEST(CaptureParserTest, ColoursBoldReverseAndLinesCarryOver) {
  const Screen screen = ParseCapture(
      "\x1b[30m\x1b[47mA\x1b[31mB\x1b[1m\x1b[34mC\n"
      "D\x1b[0m\x1b[38;5;12m\x1b[48;5;1mE\x1b[7mF\x1b[27m\x1b[94m\x1b[104mG\x1b[39m\x1b[49mH\n"
      "\xe2\x96\x91\xe2\x95\x94",
      8, 3);
  struct Expected {
    int row, column;
    char32_t character;
    int foreground, background;
    bool bold;
  };
  const Expected cells[] = {
      {1, 1, U'A', 0, 7, false},        {1, 2, U'B', 4, 7, false},
      {1, 3, U'C', 1, 7, true},         {2, 1, U'D', 1, 7, true},
      {2, 2, U'E', 9, 4, false},        {2, 3, U'F', 4, 9, false},
      {2, 4, U'G', 9, 9, false},        {2, 5, U'H', -1, -1, false},
      {3, 1, U'\u2591', -1, -1, false}, {3, 2, U'\u2554', -1, -1, false},
  };
  for (const Expected& e : cells) {
    SCOPED_TRACE(::testing::Message() << "row " << e.row << " column " << e.column);
    const ScreenCell& cell = screen.At(e.row, e.column);
    EXPECT_EQ(cell.character, e.character);
    EXPECT_EQ(cell.foreground, e.foreground);
    EXPECT_EQ(cell.background, e.background);
    EXPECT_EQ(cell.bold, e.bold);
  }
  EXPECT_EQ(screen.RowText(3, 1, 2), "\xe2\x96\x91\xe2\x95\x94");
}

TEST(MainScreenE2eTest, RestingScreenMatchesTheHeadlessRunCellByCell) {
  TmuxSession session(Tool());
  ExpectRestingScreen(session);
  EXPECT_TRUE(session.AlternateScreen());
  EXPECT_FALSE(session.CursorVisible());
}

// Other terminals: 8 colours only (bright foregrounds as bold), and a locale without
// Unicode (ASCII look-alikes).
TEST(MainScreenE2eTest, RestingScreenOnAnEightColourTerminal) {
  SessionOptions options = Tool();
  options.term = "xterm";
  TmuxSession session(options);
  ExpectRestingScreen(session, Look{Look::Glyphs::kUnicode, true, true});
}

TEST(MainScreenE2eTest, RestingScreenInALocaleWithoutUnicode) {
  TmuxSession session(Tool({"LC_ALL=C"}));
  ExpectRestingScreen(session, Look{Look::Glyphs::kAlternate});
}

TEST(MainScreenE2eTest, ClockShowsTheLocalTimeAndChangesEverySecond) {
  TmuxSession session(Tool());
  ASSERT_TRUE(session.WaitForText(testing::kToolTitle));
  std::string previous = session.Capture().RowText(1, 72, 8);
  for (int change = 0; change < 2; ++change) {
    std::string now;
    ASSERT_TRUE(session.WaitFor(
        [&](const Screen& screen) {
          now = screen.RowText(1, 72, 8);
          return now != previous;
        },
        milliseconds(5000)))
        << "the clock stayed at " << previous;
    const int seconds = SecondsOfDay(now);
    ASSERT_GE(seconds, 0) << now;
    EXPECT_LE(DistanceInDay(seconds, LocalSecondsOfDay()), 3) << now;
    if (change == 1) {
      EXPECT_LE(DistanceInDay(seconds, SecondsOfDay(previous)), 2);
    }
    previous = now;
  }
  // The ninth clock cell stays blank in the bar's colours.
  const ScreenCell last = session.Capture().At(1, 80);  // a copy: the capture is gone
  EXPECT_EQ(last.character, U' ');
  EXPECT_EQ(last.foreground, 0);
  EXPECT_EQ(last.background, 7);
}

TEST(MainScreenE2eTest, AltXEndsWithStatusZeroAndTheNormalScreen) {
  TmuxSession session(Tool());
  ASSERT_TRUE(session.WaitForText(testing::kToolTitle));
  session.SendKeys({"M-x"});
  const std::optional<PaneEnd> end = session.WaitForEnd();
  ASSERT_TRUE(end) << "still running after Alt+X";
  EXPECT_EQ(end->status, 0);
  EXPECT_FALSE(end->signal);
  EXPECT_FALSE(session.AlternateScreen());
}

// The Linux console has no alternate screen: what the tool showed last stays there, so
// it must be the cleared screen.
TEST(MainScreenE2eTest, AltXLeavesABlankScreenOnATerminalWithoutAnAlternateScreen) {
  SessionOptions options;
  options.term = "linux";
  options.environment = {"LC_ALL=C.UTF-8"};
  options.command = {"sh", "-c", "\"$0\"; echo \"ended $?\"; sleep 600", Binary()};
  TmuxSession session(options);
  ASSERT_TRUE(session.WaitForText(testing::kToolTitle));
  session.SendKeys({"M-x"});
  ASSERT_TRUE(session.WaitForText("ended 0")) << session.Text();
  const std::string text = session.Text();
  EXPECT_EQ(text.find(testing::kToolTitle), std::string::npos) << text;
  EXPECT_EQ(text.find("Current Settings:"), std::string::npos) << text;
  EXPECT_EQ(text.find("\u2591"), std::string::npos) << text;
}

TEST(MainScreenE2eTest, EscapeAloneThenXIsNotAltX) {
  TmuxSession session(Tool());
  ASSERT_TRUE(session.WaitForText(testing::kToolTitle));
  session.SendEscape();
  session.SendText("x");
  EXPECT_FALSE(session.WaitForEnd(milliseconds(1500))) << "Esc, x was taken for Alt+X";
  ExpectRestingScreen(session);
  session.SendKeys({"M-x"});
  EXPECT_TRUE(session.WaitForEnd());
}

TEST(MainScreenE2eTest, AUserEscDelayIsKept) {
  // With two seconds to wait, Esc and an x 0.4 s later still make Alt+X.
  TmuxSession session(Tool({"LC_ALL=C.UTF-8", "ESCDELAY=2000"}));
  ASSERT_TRUE(session.WaitForText(testing::kToolTitle));
  session.SendEscape();
  session.SendText("x");
  const std::optional<PaneEnd> end = session.WaitForEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
}

TEST(MainScreenE2eTest, TooSmallTerminalShowsTheNoticeAndTheScreenComesBack) {
  TmuxSession session(Tool());
  ExpectRestingScreen(session);
  session.Resize(70, 20);
  ASSERT_TRUE(session.WaitForText("the terminal is 70 x 20")) << session.Text();
  const Screen small = session.Capture();
  EXPECT_NE(small.RowText(1).find("80 x 25"), std::string::npos);
  EXPECT_FALSE(small.Contains(testing::kToolTitle));
  // Keys while the screen cannot be seen do nothing (Alt+X, which quits, aside).
  session.SendKeys({"M-p"});
  EXPECT_FALSE(session.WaitForEnd(milliseconds(800)));
  session.Resize(80, 25);
  ExpectRestingScreen(session);
  session.SendKeys({"M-x"});
  const std::optional<PaneEnd> end = session.WaitForEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
}

// Context switches the kernel counted for a process that gave up the processor: one or
// more for every time it woke up.
long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  long count = -1;
  while (status >> key) {
    if (key == "voluntary_ctxt_switches:" && status >> count) return count;
  }
  return count;
}

// While the screen cannot be seen the clock cannot either: the tool sleeps until the
// terminal grows, instead of waking every second.
TEST(TooSmallE2eTest, TheToolSleepsUntilTheTerminalGrows) {
  TmuxSession session(Tool());
  ExpectRestingScreen(session);
  const std::optional<pid_t> tool = FindDescendant(session.PanePid(), "cairnmill");
  ASSERT_TRUE(tool);
  session.Resize(70, 20);
  ASSERT_TRUE(session.WaitForText("the terminal is 70 x 20")) << session.Text();
  std::this_thread::sleep_for(milliseconds(500));  // the resize's own frame is done
  const long before = VoluntarySwitches(*tool);
  std::this_thread::sleep_for(milliseconds(3500));
  const long after = VoluntarySwitches(*tool);
  ASSERT_GE(before, 0);
  EXPECT_LE(after - before, 1) << "the tool woke " << after - before << " times in 3.5 s";
  session.Resize(80, 25);
  ExpectRestingScreen(session);
}

// The window shrinks and grows back before the tool looks: every cell tmux cut off is
// drawn again.
TEST(MainScreenE2eTest, AShrinkAndGrowBackLeavesNoCellBlank) {
  TmuxSession session(Tool());
  ExpectRestingScreen(session);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    session.ShrinkAndGrowBack(60 - 10 * i, 20 - 5 * i);
    ExpectRestingScreen(session);
  }
}

// The terminal is handed back however the tool is ended: a shell runs it and then shows
// the status and the terminal's modes.
struct SignalCase {
  const char* name;
  int signal;
  bool byKey;  // Ctrl+C typed, rather than kill()
};

void PrintTo(const SignalCase& c, std::ostream* out) {
  *out << c.name;
}

class SignalE2eTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalE2eTest, EndsTheToolAndHandsTheTerminalBack) {
  const SignalCase& c = GetParam();
  SessionOptions options;
  options.environment = {"LC_ALL=C.UTF-8"};
  // ulimit -c 0: a fatal signal must not leave a core file behind.
  options.command = {
      "sh", "-c",
      "ulimit -c 0; trap : INT; \"$0\"; echo \"ended $?\"; stty -a; echo modes-listed; "
      "sleep 600",
      Binary()};
  TmuxSession session(options);
  ASSERT_TRUE(session.WaitForText(testing::kToolTitle));
  if (c.byKey) {
    session.SendKeys({"C-c"});
  } else {
    const std::optional<pid_t> tool = FindDescendant(session.PanePid(), "cairnmill");
    ASSERT_TRUE(tool);
    ASSERT_EQ(kill(*tool, c.signal), 0);
  }
  const std::string ended = "ended " + std::to_string(128 + c.signal);
  ASSERT_TRUE(session.WaitForText(ended)) << session.Text();
  // The shell reports the end before it lists the modes; read them once listed.
  EXPECT_TRUE(session.WaitForText("modes-listed")) << session.Text();
  const std::string text = session.Text();
  EXPECT_EQ(text.find(testing::kToolTitle), std::string::npos) << text;
  for (const char* mode : {"icanon", "echo", "icrnl", "ixon", "isig"}) {
    EXPECT_TRUE(std::regex_search(text, std::regex(std::string("(^|\\s)") + mode + "(\\s|$)")))
        << mode << " not restored:\n"
        << text;
  }
  EXPECT_FALSE(session.AlternateScreen());
  EXPECT_TRUE(session.CursorVisible());
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalE2eTest,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, false},
                                           SignalCase{"SIGHUP", SIGHUP, false},
                                           SignalCase{"CtrlC", SIGINT, true},
                                           SignalCase{"SIGSEGV", SIGSEGV, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MainScreenE2eTest, RefusesWithoutATerminalAndTakesNoArguments) {
  struct Case {
    std::vector<std::string> argv;
    int status;
    std::string output;
  };
  const Case cases[] = {
      {{Binary()}, 2, "cairnmill: standard input and output must be a terminal\n"},
      {{Binary(), "extra"},
       2,
       "usage: cairnmill [--slots FILE] [--game doom|doom2] | --help | --version\n"},
      {{Binary(), "--slots"},
       2,
       "usage: cairnmill [--slots FILE] [--game doom|doom2] | --help | --version\n"},
      {{Binary(), "--game", "heretic"},
       2,
       "usage: cairnmill [--slots FILE] [--game doom|doom2] | --help | --version\n"},
      {{Binary(), "--version"}, 0, testing::kVersionLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argv.back());
    const CommandResult result = RunCommand(c.argv);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output);
  }
  // Standard input a terminal, standard output not.
  SessionOptions options;
  options.command = {"sh", "-c", "\"$0\" > /dev/null; echo \"ended $?\"; sleep 600", Binary()};
  TmuxSession session(options);
  EXPECT_TRUE(session.WaitForText("ended 2")) << session.Text();
  EXPECT_TRUE(session.WaitForText("must be a terminal")) << session.Text();
}

// An unknown terminal type, and one that cannot move its cursor.
TEST(MainScreenE2eTest, AnUnusableTerminalTypeIsReportedOnOneLine) {
  for (const std::string term : {"no-such-terminal", "dumb"}) {
    SCOPED_TRACE(term);
    SessionOptions options;
    options.environment = {"TERM=" + term};
    options.command = {"sh", "-c", "\"$0\"; echo \"ended $?\"; sleep 600", Binary()};
    TmuxSession session(options);
    ASSERT_TRUE(session.WaitForText("ended 1")) << session.Text();
    EXPECT_TRUE(session.WaitForText("cairnmill: cannot use the terminal type \"" + term + "\""))
        << session.Text();
    EXPECT_FALSE(session.AlternateScreen());
  }
}

}  // namespace
}  // namespace cairnmill::e2e

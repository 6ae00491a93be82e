// Runs a program in a real terminal for tests: a detached tmux session of its own (its own
// server socket), fed with keys and read back through capture-pane, colours included.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cairnmill::e2e {

using std::chrono::milliseconds;

// Generous: the tests must hold on a loaded two-core machine.
inline constexpr milliseconds kDefaultTimeout{20000};

// One cell as tmux shows it. Colours are PC colour numbers 0-15 (mapped back from the
// terminal's ANSI colours, the 256-colour palette entries nearest to the VGA colours, or
// the VGA colours as RGB), or -1 for the terminal's default or any other colour; reverse
// video is applied to them, and also reported.
struct ScreenCell {
  char32_t character = U' ';
  int foreground = -1;
  int background = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool alternate = false;  // drawn from the line-drawing set (character: its Unicode)
};

class Screen {
 public:
  Screen(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  // Rows and columns 1-based, as the tool's screen tables write them.
  const ScreenCell& At(int row, int column) const;
  ScreenCell& At(int row, int column);
  // The characters of a row (UTF-8), from a column on.
  std::string RowText(int row, int column = 1, int length = -1) const;
  bool Contains(std::string_view utf8) const;

 private:
  int columns_;
  int rows_;
  std::vector<ScreenCell> cells_;
};

// Reads the output of "capture-pane -p -e -N" into cells: UTF-8 text with SGR colour
// sequences (30-37, 90-97, 38;5;n, 38;2;r;g;b and their backgrounds, bold, underline,
// reverse).
Screen ParseCapture(std::string_view captured, int columns, int rows);

struct CommandResult {
  int status = -1;     // exit status, or -1 when ended by a signal
  std::string output;  // standard output and standard error together
};
// Runs a program (no shell) with standard input from /dev/null.
CommandResult RunCommand(const std::vector<std::string>& argv);

struct SessionOptions {
  std::vector<std::string> command;      // the program and its arguments, run without a shell
  std::string workingDirectory;          // empty: the test's own
  std::vector<std::string> environment;  // NAME=value for the program
  std::string term;                      // empty: tmux-256color (or screen-256color)
  int columns = 80;
  int rows = 25;
};

// How the program ended, as a shell saw it (so an exit status above 128 reads as a signal).
struct PaneEnd {
  std::optional<int> status;  // exit status when it exited
  std::optional<int> signal;  // signal number when a signal ended it
};

// Ends a session's tmux server however the test ends: a small process of its own waits
// on a pipe that only this test process holds open, so a crashed test (no destructors)
// closes it as surely as the destructor does, and the server and the tool in it go.
class ServerGuard {
 public:
  ServerGuard(const std::string& socket, const std::string& directory);
  // Ends the server and removes the session's directory, and waits until that is done.
  ~ServerGuard();
  ServerGuard(const ServerGuard&) = delete;
  ServerGuard& operator=(const ServerGuard&) = delete;

 private:
  int pipe_ = -1;  // the write end; closing it sets the guard to work
  pid_t guard_ = -1;
};

class TmuxSession {
 public:
  explicit TmuxSession(const SessionOptions& options);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Types the text as it stands.
  void SendText(std::string_view text);
  // Presses keys by tmux's names: "Enter", "Escape", "Up", "F1", "M-x" (Alt+X), "C-c".
  void SendKeys(const std::vector<std::string>& keyNames);
  // Sends bytes exactly as given (send-keys -H), as a terminal would send them.
  void SendBytes(std::string_view bytes);
  // From now on, appends everything the program writes to the file (pipe-pane).
  void RecordOutput(const std::string& path);
  // Presses Escape alone, then pauses well past the tool's Esc delay, so the next key is
  // not read as Alt+key.
  void SendEscape();

  std::string Text() const;
  Screen Capture() const;
  // What Capture reads: the pane's text with its SGR sequences.
  std::string CaptureWithEscapes() const;
  // Polls the screen until the predicate holds or the timeout passes; returns the last
  // screen and whether it held.
  bool WaitFor(const std::function<bool(const Screen&)>& holds,
               milliseconds timeout = kDefaultTimeout, Screen* last = nullptr) const;
  bool WaitForText(std::string_view utf8, milliseconds timeout = kDefaultTimeout) const;

  // A tmux format of the pane, such as "#{cursor_flag}".
  std::string Format(std::string_view format) const;
  bool CursorVisible() const { return Format("#{cursor_flag}") == "1"; }
  bool AlternateScreen() const { return Format("#{alternate_on}") == "1"; }
  // The pane's first process: a small shell that runs the program and records its end
  // (FindDescendant finds the program itself).
  pid_t PanePid() const;
  // Waits until the pane's program has ended; nullopt when it is still running.
  std::optional<PaneEnd> WaitForEnd(milliseconds timeout = kDefaultTimeout) const;

  void Resize(int columns, int rows);
  // Shrinks the window to the size and grows it back at once, in one tmux command, so the
  // program sees both resizes only after they are over.
  void ShrinkAndGrowBack(int columns, int rows);
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }

 private:
  std::string Tmux(std::vector<std::string> arguments, bool check = true) const;
  std::string StatusPath() const { return directory_ + "/status"; }

  std::string socket_;
  std::string directory_;  // the configuration and anything else of this session
  ServerGuard guard_;      // before the server starts, so a failed start is cleaned up too
  int columns_;
  int rows_;
};

// The first process below `ancestor` whose command name is `name`, waiting for it to
// appear (a wrapper shell starts it a moment later).
std::optional<pid_t> FindDescendant(pid_t ancestor, std::string_view name,
                                    milliseconds timeout = kDefaultTimeout);

// The terminal type that shows 256 colours in tmux: tmux-256color where terminfo has it.
std::string TmuxTerminalType();

}  // namespace cairnmill::e2e

/*
 * Drives one private tmux server per session by running short-lived tmux client commands and
 * reading back what they print. The session methods build an argument list and pass it to Tmux,
 * which adds the socket name and configuration file and hands the list to Spawn. Construction
 * order matters: the socket name and directory come first, then the guard process that will clean
 * them up, then the configuration file, and last new-session, which starts the server. The
 * program's end travels another way, through a status file that the pane's shell writes and
 * WaitForEnd polls. Waiting is done by polling against a steady-clock deadline, for screens, for
 * that file and for processes in /proc.
 */
#include "e2e/tmux_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace cairnmill::e2e {
namespace {

constexpr milliseconds kPollInterval{50};

// The environment for tmux itself: never the tmux a test run may sit in.
std::vector<std::string> ClientEnvironment() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The "=" belongs to the match, so TMUX_TMPDIR still passes through. Clients and the guard
    // both use this environment and so look for the socket in the same place.
    if (text.starts_with("TMUX=") || text.starts_with("TMUX_PANE=")) continue;
    environment.emplace_back(text);
  }
  return environment;
}

// Reads until the last write end of the pipe is closed. A read error other than EINTR also ends
// the loop, and what was read so far is returned.
std::string ReadAll(int fd) {
  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    output.append(buffer, static_cast<size_t>(count));
  }
  return output;
}

// The output is drained before waitpid: a child that fills the pipe blocks until someone reads, so
// waiting for it first could hang both processes.
CommandResult Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
  int pipeFds[2];
  // Close-on-exec keeps the pipe's own descriptors out of the started program. The dup2 copies
  // made in the child do not inherit the flag, so its output and error streams survive the exec.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<char*> args;
  // The pointers refer to the strings in argv and env, which must stay unchanged until the exec.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    execvpe(args[0], args.data(), envp.data());
    // Reached when the exec fails; 127 is the shell's status for a command not found. _exit skips
    // the exit handlers and buffered output that the child copied from the test process.
    _exit(127);
  }
  // While the parent still held this write end, ReadAll would never see the end of the pipe.
  close(pipeFds[1]);
  CommandResult result;
  result.output = ReadAll(pipeFds[0]);
  close(pipeFds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The pid keeps parallel test processes apart, the counter the sessions within one process.
std::string UniqueSocketName() {
  static std::atomic<int> counter{0};
  return "cairnmill-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

std::string MakeTemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cairnmill-tmux-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

bool ReadFileText(const std::string& path, std::string& text) {
  std::ifstream in(path);
  if (!in) return false;
  std::stringstream buffer;
  buffer << in.rdbuf();
  text = buffer.str();
  return true;
}

// The parent pid and command name from /proc/PID/stat.
bool ReadProcess(pid_t pid, pid_t& parent, std::string& name) {
  std::string stat;
  if (!ReadFileText("/proc/" + std::to_string(pid) + "/stat", stat)) return false;
  const size_t open = stat.find('(');
  // A command name may itself hold spaces and parentheses, so it runs from the first "(" to the
  // last ")". "42 (a) b) S 7" gives the name "a) b", and the rest, "S 7", gives state S and parent
  // 7.
  const size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close + 4 > stat.size()) {
    return false;
  }
  name = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 2));
  char state = 0;
  rest >> state >> parent;
  return static_cast<bool>(rest);
}

// Climbs from parent to parent, at most 16 steps. A process does not count as its own descendant,
// and one that vanishes during the climb gives false.
bool Descends(pid_t pid, pid_t ancestor) {
  for (int depth = 0; depth < 16 && pid > 1; ++depth) {
    pid_t parent = 0;
    std::string name;
    if (!ReadProcess(pid, parent, name)) return false;
    if (parent == ancestor) return true;
    pid = parent;
  }
  return false;
}

}  // namespace

CommandResult RunCommand(const std::vector<std::string>& argv) {
  return Spawn(argv, ClientEnvironment());
}

std::string TmuxTerminalType() {
  for (const char* directory : {"/usr/share/terminfo", "/lib/terminfo", "/etc/terminfo"}) {
    if (access((std::string(directory) + "/t/tmux-256color").c_str(), R_OK) == 0) {
      return "tmux-256color";
    }
  }
  return "screen-256color";
}

// The guard's cat blocks until the pipe closes; then the script kills the server named by $0 and
// afterwards removes the directory given as $1.
ServerGuard::ServerGuard(const std::string& socket, const std::string& directory) {
  int fds[2];
  // Close-on-exec matters twice here. The guard loses its copy of the write end at exec, or its
  // cat would wait for itself; programs started later by Spawn lose theirs too, so none of them
  // can hold the guard back.
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const std::vector<std::string> environment = ClientEnvironment();
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  // The script reads until the pipe's end: that comes when the test lets go of it.
  const char* argv[] = {"sh",
                        "-c",
                        "cat > /dev/null; tmux -L \"$0\" kill-server 2>/dev/null; rm -rf \"$1\"",
                        socket.c_str(),
                        directory.c_str(),
                        nullptr};
  guard_ = fork();
  if (guard_ < 0) throw std::runtime_error("fork failed");
  if (guard_ == 0) {
    // Its own process group: a Ctrl+C meant for the test run must not end it first.
    setpgid(0, 0);
    dup2(fds[0], STDIN_FILENO);
    execvpe("sh", const_cast<char**>(argv), envp.data());
    _exit(127);
  }
  close(fds[0]);
  pipe_ = fds[1];
}

ServerGuard::~ServerGuard() {
  // The close must come before the wait, since the guard does not finish until its input ends.
  close(pipe_);
  int status = 0;
  while (waitpid(guard_, &status, 0) < 0 && errno == EINTR) {
  }
}

// If a step in the body throws, ~TmuxSession does not run, but the finished guard_ member is still
// destroyed and cleans up.
TmuxSession::TmuxSession(const SessionOptions& options)
    : socket_(UniqueSocketName()),
      directory_(MakeTemporaryDirectory()),
      guard_(socket_, directory_),
      columns_(options.columns),
      rows_(options.rows) {
  const std::string term = options.term.empty() ? TmuxTerminalType() : options.term;
  {
    // The inner block closes the stream, so the settings are on disk before the first tmux command
    // reads them.
    std::ofstream config(directory_ + "/tmux.conf");
    // remain-on-exit keeps the pane (and its exit status) after the program ends; without
    // the status line the pane has the whole size given to new-session.
    config << "set -g remain-on-exit on\n"
           << "set -g status off\n"
           << "set -g default-terminal \"" << term << "\"\n"
           << "set -s escape-time 0\n";
  }
  std::vector<std::string> arguments = {
      "new-session",         "-d", "-x",  std::to_string(columns_), "-y",
      std::to_string(rows_), "-s", "main"};
  if (!options.workingDirectory.empty()) {
    arguments.insert(arguments.end(), {"-c", options.workingDirectory});
  }
  // tmux sometimes misses the end of a pane's process (it stays a zombie, and
  // #{pane_dead_status} stays empty), so a shell records the status in a file. The command
  // and its environment reach the program as arguments: no shell ever parses them.
  arguments.insert(
      arguments.end(),
      {"--", "sh", "-c", "trap : INT; \"$@\"; echo $? > \"$0.new\"; mv \"$0.new\" \"$0\"",
       StatusPath(), "env", "-u", "TMUX", "-u", "TMUX_PANE"});
  // env takes the leading NAME=value words as settings and the first other word as the program, so
  // the environment must precede the command: LC_ALL=C, then the program's path.
  arguments.insert(arguments.end(), options.environment.begin(), options.environment.end());
  arguments.insert(arguments.end(), options.command.begin(), options.command.end());
  Tmux(arguments);
}

// The guard ends the server and removes the directory as it goes.
TmuxSession::~TmuxSession() = default;

std::string TmuxSession::Tmux(std::vector<std::string> arguments, bool check) const {
  // -L selects this session's own server, and -u makes tmux write UTF-8 whatever the test's locale
  // is. The file given with -f is read when the server starts.
  std::vector<std::string> argv = {"tmux", "-u", "-L", socket_, "-f", directory_ + "/tmux.conf"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  const CommandResult result = Spawn(argv, ClientEnvironment());
  if (check && result.status != 0) {
    throw std::runtime_error("tmux " + arguments.front() + " failed: " + result.output);
  }
  return result.output;
}

void TmuxSession::SendText(std::string_view text) {
  // With -l tmux does not look up key names: "Enter" is typed as five letters.
  Tmux({"send-keys", "-t", "main", "-l", std::string(text)});
}

void TmuxSession::SendKeys(const std::vector<std::string>& keyNames) {
  std::vector<std::string> arguments = {"send-keys", "-t", "main"};
  arguments.insert(arguments.end(), keyNames.begin(), keyNames.end());
  Tmux(arguments);
}

void TmuxSession::SendBytes(std::string_view bytes) {
  std::vector<std::string> arguments = {"send-keys", "-t", "main", "-H"};
  for (const char c : bytes) {
    char hex[3];
    // Without the cast, a byte such as 0xf8 in a signed char would be widened to fffffff8 and cut
    // to "ff". "\x1bx" becomes the two arguments 1b and 78.
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(c));
    arguments.emplace_back(hex);
  }
  Tmux(arguments);
}

// A separate cat process writes the file, so it can lag behind the screen; readers need to allow
// for that.
void TmuxSession::RecordOutput(const std::string& path) {
  // The path reaches the shell quoted; test paths hold no single quotes.
  Tmux({"pipe-pane", "-t", "main", "-O", "cat >> '" + path + "'"});
}

void TmuxSession::SendEscape() {
  SendKeys({"Escape"});
  std::this_thread::sleep_for(milliseconds(400));
}

std::string TmuxSession::Text() const {
  return Tmux({"capture-pane", "-p", "-t", "main"});
}

std::string TmuxSession::CaptureWithEscapes() const {
  // -N keeps trailing spaces, so coloured blank cells at the end of a row reach the parser.
  return Tmux({"capture-pane", "-p", "-e", "-N", "-t", "main"});
}

Screen TmuxSession::Capture() const {
  return ParseCapture(CaptureWithEscapes(), columns_, rows_);
}

bool TmuxSession::WaitFor(const std::function<bool(const Screen&)>& holds, milliseconds timeout,
                          Screen* last) const {
  // The deadline is checked after a capture, so the predicate is tried at least once even with a
  // zero timeout, and the wait may overrun by a capture and a pause.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    Screen screen = Capture();
    const bool held = holds(screen);
    // Stored before either return, so on a timeout the caller gets the very screen that failed the
    // predicate.
    if (last) *last = screen;
    if (held) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool TmuxSession::WaitForText(std::string_view utf8, milliseconds timeout) const {
  return WaitFor([&](const Screen& screen) { return screen.Contains(utf8); }, timeout);
}

std::string TmuxSession::Format(std::string_view format) const {
  std::string value = Tmux({"display-message", "-p", "-t", "main", std::string(format)});
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

pid_t TmuxSession::PanePid() const {
  return static_cast<pid_t>(std::stol(Format("#{pane_pid}")));
}

std::optional<PaneEnd> TmuxSession::WaitForEnd(milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    std::string text;
    // A missing or empty file means the program is still running. The shell writes a .new file and
    // renames it, so a half-written number is not seen here.
    if (ReadFileText(StatusPath(), text) && !text.empty()) {
      // The shell's $?: 128 + n when signal n ended the program.
      const int code = std::stoi(text);
      PaneEnd end;
      // Codes 129 to 192 are read as signals 1 to 64: 143 gives signal 15, while 128 and 255 stay
      // exit statuses.
      if (code > 128 && code < 128 + 65) {
        end.signal = code - 128;
      } else {
        end.status = code;
      }
      return end;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  // Capture parses with these sizes, so they must follow the window.
  columns_ = columns;
  rows_ = rows;
}

void TmuxSession::ShrinkAndGrowBack(int columns, int rows) {
  // The ";" is an argument of its own, which tmux takes as the separator between two commands. The
  // stored size stays as it is because the window ends at it.
  Tmux({"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows),
        ";", "resize-window", "-t", "main", "-x", std::to_string(columns_), "-y",
        std::to_string(rows_)});
}

std::optional<pid_t> FindDescendant(pid_t ancestor, std::string_view name, milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (DIR* proc = opendir("/proc")) {
      std::optional<pid_t> found;
      while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Skips entries that are not process numbers, such as "self".
        if (*end != '\0' || pid <= 0) continue;
        pid_t parent = 0;
        std::string command;
        // The cheap name test comes before the climb through the parents. Linux cuts this name to
        // 15 characters, so a longer `name` finds nothing.
        if (ReadProcess(static_cast<pid_t>(pid), parent, command) && command == name &&
            Descends(static_cast<pid_t>(pid), ancestor)) {
          found = static_cast<pid_t>(pid);
          break;
        }
      }
      closedir(proc);
      if (found) return found;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace cairnmill::e2e

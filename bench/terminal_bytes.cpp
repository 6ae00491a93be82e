// Bytes the interactive tool writes to a 256-colour terminal (a pseudo-terminal read here)
// for start-up, a clock tick, a menu opened and closed (in UTF-8 and with the terminal's
// line-drawing set, outside UTF-8), a burst of 50 resizes and the whole
// 27-slot job, each beside the bytes an ideal cell-diff update needs for the same screens
// (and the frames drags of resizes 80 and 100 ms apart give, beside the same resizes in one
// burst):
// for each run of changed cells, one cursor move, one colour change where the colours
// change, and the characters. The screens come from a headless run of the same keys.
//
// Usage: terminal_bytes_bench CAIRNMILL_BINARY
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/app_state.h"
#include "app/main_screen.h"
#include "platform/cp437.h"
#include "support/headless.h"

namespace cairnmill {
namespace {

using std::chrono::milliseconds;

size_t Utf8Length(char32_t c) {
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Bytes of the ideal update from one screen to the next.
size_t IdealBytes(const Console& from, const Console& to) {
  constexpr size_t kCursorMove = 7;     // ESC [ rr ; cc H
  constexpr size_t kColourChange = 19;  // ESC [ 38;5;nnn;48;5;nnn m
  size_t bytes = 0;
  int lastAttribute = -1;
  for (int row = 1; row <= Console::kRows; ++row) {
    int next = 0;  // the column the cursor stands at after the last write, or 0
    for (int column = 1; column <= Console::kColumns; ++column) {
      const Cell& a = from.CellAt(row, column);
      const Cell& b = to.CellAt(row, column);
      if (a.character == b.character && a.attribute == b.attribute) continue;
      if (column != next) bytes += kCursorMove;
      if (b.attribute != lastAttribute) bytes += kColourChange;
      lastAttribute = b.attribute;
      bytes += Utf8Length(cp437::ToUnicode(b.character));
      next = column + 1;
    }
  }
  return bytes;
}

// A step of a road: the bytes a terminal sends, and the same keys for the headless run.
struct Step {
  std::string bytes;
  std::vector<Key> keys;
};

Step Text(const std::string& text) {
  Step step{text, {}};
  for (const char c : text) step.keys.push_back(Key::Char(static_cast<uint8_t>(c)));
  return step;
}
Step Alt(char letter) {
  return {std::string("\x1b") + letter, {Key::Extended(AltScanCode(letter))}};
}
Step Enter() {
  return {"\r", {Key::Char(13)}};
}
Step Tab() {
  return {"\t", {Key::Char(9)}};
}
Step Escape() {
  return {"\x1b", {Key::Char(27)}};
}

// The ideal bytes of a road: the screens after each step, from `start` on.
size_t IdealRoadBytes(const std::string& folder, const std::vector<Step>& road, Console* start) {
  HeadlessPlatform headless;
  AppState state;
  state.currentDirectory = folder;
  std::vector<Console> screens;
  headless.keyboard.Then([&] { screens.push_back(headless.console); });
  for (const Step& step : road) {
    for (const Key& key : step.keys) headless.keyboard.Press(key);
    headless.keyboard.Then([&] { screens.push_back(headless.console); });
  }
  headless.keyboard.PressAlt('x');
  try {
    RunTool(state, headless.platform);
  } catch (const ProcessExited&) {
  }
  if (start != nullptr && !screens.empty()) *start = screens.front();
  size_t bytes = 0;
  for (size_t i = 1; i < screens.size(); ++i) bytes += IdealBytes(screens[i - 1], screens[i]);
  return bytes;
}

class Tool {
 public:
  Tool(const std::string& binary, const std::string& folder, const char* locale = "C.UTF-8") {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = forkpty(&master_, nullptr, nullptr, &size);
    if (child_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", locale, 1);
      execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Tool() {
    kill(child_, SIGKILL);
    waitpid(child_, nullptr, 0);
    close(master_);
  }
  // Bytes written until the output has been quiet for `quiet`.
  size_t Drain(milliseconds quiet = milliseconds(150)) {
    size_t total = 0;
    std::string tail;  // the end of the last read, so a marker split between reads counts
    char buffer[65536];
    for (;;) {
      fd_set in;
      FD_ZERO(&in);
      FD_SET(master_, &in);
      timeval limit{0, static_cast<suseconds_t>(quiet.count() * 1000)};
      if (select(master_ + 1, &in, nullptr, nullptr, &limit) <= 0) return total;
      const ssize_t n = read(master_, buffer, sizeof buffer);
      if (n <= 0) return total;
      total += static_cast<size_t>(n);
      const std::string seen = tail + std::string(buffer, static_cast<size_t>(n));
      for (size_t at = seen.find(kWholeFrame); at != std::string::npos;
           at = seen.find(kWholeFrame, at + 1)) {
        if (at + kWholeFrame.size() > tail.size()) ++frames_;
      }
      tail = seen.substr(seen.size() - std::min(seen.size(), kWholeFrame.size() - 1));
    }
  }
  // Bytes written within `time`, however busy the output (the clock ticks meanwhile).
  size_t DrainFor(milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    size_t total = 0;
    while (std::chrono::steady_clock::now() < end) total += Drain(milliseconds(50));
    return total;
  }
  size_t Road(const std::vector<Step>& road) {
    size_t total = 0;
    for (const Step& step : road) {
      if (write(master_, step.bytes.data(), step.bytes.size()) < 0) return total;
      total += Drain(step.bytes == "\x1b" ? milliseconds(250) : milliseconds(150));
    }
    return total;
  }
  // Frames big enough to go out in synchronized output (whole screens) since the last call.
  int TakeFrames() { return std::exchange(frames_, 0); }
  void Resize(int columns, int rows) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

 private:
  static constexpr std::string_view kWholeFrame = "\x1b[?2026h";
  pid_t child_ = -1;
  int master_ = -1;
  int frames_ = 0;
};

constexpr size_t kTickGoal = 40;
// Outside UTF-8 the frames, shades and arrows are the terminal's line-drawing set, switched
// in and out around each run of them: a screen may cost this much more than in UTF-8.
constexpr double kLineDrawingGoal = 1.2;
// Drags: resizes some milliseconds apart, each with the most frames it may be drawn in.
struct Drag {
  int resizes;
  int apart;  // ms
  int goal;
};
constexpr Drag kDrags[] = {{20, 80, 8}, {50, 100, 8}};

void Print(const char* what, size_t measured, size_t ideal) {
  std::printf("%-26s %9zu bytes   ideal cell diff %9zu bytes   ratio %5.2f\n", what, measured,
              ideal, ideal ? double(measured) / double(ideal) : 0.0);
}

std::vector<Step> JobRoad() {
  std::vector<Step> road;
  for (int episode = 1; episode <= 3; ++episode) {
    for (int map = 1; map <= 9; ++map) {
      const std::string slot = std::to_string(episode) + std::to_string(map);
      for (const Step& s : {Alt('p'), Enter(), Tab(), Enter(), Text(slot), Text(slot)})
        road.push_back(s);
    }
  }
  for (const Step& s : {Text("F"), Text("p"), Text("pack"), Enter(), Text("F"), Text("s")})
    road.push_back(s);
  return road;
}

int Run(const std::string& binary) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("cairnmill-bytes-" + std::to_string(getpid()));
  fs::create_directories(folder);
  fs::copy_file("/usr/share/games/doom/freedoom1.wad", folder / "freedoom1.wad");

  bool ok = true;
  Console resting;
  const std::vector<Step> menu = {Alt('f'), Escape()};
  const size_t menuIdeal = IdealRoadBytes(folder.string(), menu, &resting);
  const size_t fullScreen = IdealBytes(Console(), resting);
  Console ticked = resting;
  ticked.SetColors(0, 7);
  ticked.WriteAt(1, 79, resting.CharAt(1, 79) == '1' ? "2" : "1");

  {
    Tool tool(binary, folder.string());
    Print("start-up", tool.Drain(milliseconds(500)), fullScreen);
    std::this_thread::sleep_for(milliseconds(3000));
    const size_t tick = tool.Drain(milliseconds(10)) / 3;
    Print("clock tick (mean of 3 s)", tick, IdealBytes(resting, ticked));
    if (tick > kTickGoal) {
      std::printf("  GOAL MISSED: a clock tick costs at most %zu bytes\n", kTickGoal);
      ok = false;
    }
    const size_t menuBytes = tool.Road(menu);
    Print("menu open and close", menuBytes, menuIdeal);
    {
      Tool ascii(binary, folder.string(), "C");
      const size_t startBytes = ascii.Drain(milliseconds(500));
      const size_t asciiMenu = ascii.Road(menu);
      std::printf("%-26s %9zu bytes   the same in UTF-8     %9zu bytes   ratio %5.2f  goal %.1f\n",
                  "menu, line-drawing set", asciiMenu, menuBytes,
                  double(asciiMenu) / double(menuBytes), kLineDrawingGoal);
      std::printf("%-26s %9zu bytes\n", "start-up, line-drawing set", startBytes);
      if (double(asciiMenu) > kLineDrawingGoal * double(menuBytes)) {
        std::printf(
            "  GOAL MISSED: outside UTF-8 a menu costs at most %.1f times its UTF-8 bytes\n",
            kLineDrawingGoal);
        ok = false;
      }
    }
    // A window dragged larger: the screen has to be drawn once, at the end.
    for (int i = 1; i <= 50; ++i) {
      tool.Resize(80 + i, 25 + i / 5);
      std::this_thread::sleep_for(milliseconds(2));
    }
    Print("burst of 50 resizes", tool.Drain(milliseconds(800)), fullScreen);
    tool.TakeFrames();
    // A drag: resizes further apart than the keys of a burst, faster than a repaint is
    // worth; beside the same resizes in one burst.
    for (const Drag& drag : kDrags) {
      for (int i = 1; i <= drag.resizes; ++i) {
        tool.Resize(80 + i % 7, 25 + i % 3);
        std::this_thread::sleep_for(milliseconds(2));
      }
      tool.Drain(milliseconds(800));
      const int burstFrames = tool.TakeFrames();
      for (int i = 1; i <= drag.resizes; ++i) {
        tool.Resize(80 + i % 7, 25 + i % 3);
        std::this_thread::sleep_for(milliseconds(drag.apart));
      }
      tool.DrainFor(milliseconds(1500));
      const int spacedFrames = tool.TakeFrames();
      const std::string what =
          std::to_string(drag.resizes) + " resizes " + std::to_string(drag.apart) + " ms apart";
      std::printf("%-26s %9d frames  same resizes in one burst %3d frames  goal %d\n", what.c_str(),
                  spacedFrames, burstFrames, drag.goal);
      if (spacedFrames > drag.goal) {
        std::printf("  GOAL MISSED: %s are drawn at most %d times\n", what.c_str(), drag.goal);
        ok = false;
      }
    }
  }
  {
    Tool tool(binary, folder.string());
    tool.Drain(milliseconds(500));
    const std::vector<Step> job = JobRoad();
    Print("27-slot job and save", tool.Road(job), IdealRoadBytes(folder.string(), job, nullptr));
  }
  fs::remove_all(folder);
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace cairnmill

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: terminal_bytes_bench CAIRNMILL_BINARY\n");
    return 2;
  }
  // The tool runs in a folder of its own: a relative path would not find it from there.
  return cairnmill::Run(std::filesystem::absolute(argv[1]).string());
}

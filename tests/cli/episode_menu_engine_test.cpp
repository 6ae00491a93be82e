// The New Game menu of a pack filling E1M1 and E5M1, as dsda-doom and woof show it on a
// virtual X display and as its entries start games: keys typed with xdotool open the menu
// from a level (no monsters, nothing moves), a screenshot shows its rows (the pixels that
// differ from the level's view), and each entry chosen by its key starts its episode, woof
// naming the level it sets up and dsda-doom its checksum (-verbose), told by a -warp to
// each. Engines, Xvfb, xwd, xdotool and zdbsp are test dependencies (scripts/deps.sh).
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "support/exit_room.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "support/x_display.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kIwad = kGamesFolder + "freedoom1.wad";

// Where the engine writes the level it starts, and how a -warp to the same level says it.
struct Engine {
  std::string program;
  std::vector<std::string> arguments;
  std::string started;  // the start of the line that tells a level started
};

const Engine kDsda{kDsdaDoom, {"-verbose"}, "Level checksum: "};
const Engine kWoof{"/usr/games/woof", {}, "P_SetupLevel: "};

// What follows `prefix` on each line of `text` that starts with it, up to a blank.
std::vector<std::string> Told(const std::string& text, const std::string& prefix) {
  std::vector<std::string> told;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(prefix)) {
      const std::string rest = line.substr(prefix.size());
      told.push_back(rest.substr(0, rest.find(' ')));
    }
  return told;
}

bool Within(std::chrono::steady_clock::time_point deadline) {
  return std::chrono::steady_clock::now() < deadline;
}

void Pause(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The screen above the status bar (which looks about as the face does), left of the
// menu's skull (which blinks) out.
constexpr int kMenuLeft = 90;
constexpr int kStatusBarTop = 400;

bool SameView(const XwdImage& a, const XwdImage& b, int left) {
  if (a.Width() < 640 || b.Width() < 640 || a.Height() < kStatusBarTop ||
      b.Height() < kStatusBarTop)
    return false;
  for (int y = 0; y < kStatusBarTop; ++y)
    for (int x = left; x < 640; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

int DifferingPixels(const XwdImage& a, const XwdImage& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return -1;
  int count = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) count += a.At(x, y) != b.At(x, y);
  return count;
}

// The bands of rows in which `menu` differs from the level's `view` right of the skull:
// the menu's title and each of its entries.
int MenuRows(const XwdImage& view, const XwdImage& menu) {
  int rows = 0;
  bool inRow = false;
  for (int y = 0; y < kStatusBarTop; ++y) {
    bool differs = false;
    for (int x = kMenuLeft; x < 640 && !differs; ++x) differs = view.At(x, y) != menu.At(x, y);
    if (differs && !inRow) ++rows;
    inRow = differs;
  }
  return rows;
}

class EpisodeMenu : public ::testing::TestWithParam<Engine> {
 protected:
  void SetUp() override {
    for (const std::string& program : {GetParam().program, kXvfb, kXwd, kXdotool, kZdbsp})
      if (access(program.c_str(), X_OK) != 0) GTEST_SKIP() << program << " is not installed";
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
    const ProgramResult nodes = WadWithNodes(dir_, "room.wad", ExitRoom("E1M1"));
    ASSERT_EQ(nodes.status, 0) << nodes.out << nodes.err;
  }

  std::vector<std::string> Environment(const std::string& display) const {
    std::vector<std::string> environment{"HOME=" + home_.Path(), "XDG_DATA_HOME=" + home_.Path(),
                                         "XDG_CONFIG_HOME=" + home_.Path(),
                                         "SDL_AUDIODRIVER=dummy"};
    environment.push_back(display.empty() ? "SDL_VIDEODRIVER=dummy" : "DISPLAY=" + display);
    return environment;
  }

  std::vector<std::string> Command(const std::string& pack, int episode) const {
    std::vector<std::string> command{GetParam().program,
                                     "-iwad",
                                     kIwad,
                                     "-file",
                                     pack,
                                     "-nosound",
                                     "-window",
                                     "-nomonsters",
                                     "-skill",
                                     "3",
                                     "-warp",
                                     std::to_string(episode),
                                     "1"};
    command.insert(command.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    return command;
  }

  // How the engine tells each of the levels `maps` (ExM1) of `pack` started: a -warp there
  // on SDL's dummy video.
  std::map<std::string, std::string> LevelsTold(const std::string& pack,
                                                const std::vector<int>& episodes) {
    std::map<std::string, std::string> names;
    for (const int episode : episodes) {
      const std::string log = dir_ / ("warp" + std::to_string(episode) + ".log");
      {
        const BackgroundProgram engine(Command(pack, episode),
                                       ProgramOptions{dir_.Path(), Environment("")}, log);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (Told(ReadFile(log), GetParam().started).empty() && Within(deadline)) Pause(100);
      }
      const std::vector<std::string> told = Told(ReadFile(log), GetParam().started);
      EXPECT_EQ(told.size(), 1u) << ReadFile(log);
      if (!told.empty()) names[told.front()] = "E" + std::to_string(episode) + "M1";
    }
    return names;
  }

  // The engine on `pack` in E1M1, on a display of its own: the menu's rows once New Game
  // shows the episodes, and then, with the entries of the `keys` chosen one after the other
  // (each by the key its entry gives, whatever the entry chosen before, or by a move from
  // that one), how the engine told each level it started.
  struct MenuRun {
    int rows = 0;
    std::vector<std::string> started;
    std::string log;
    std::string trouble;  // why the screen could not be read, when it could not
  };
  MenuRun OpenMenu(const std::string& pack, const std::vector<std::string>& keys) {
    MenuRun run;
    std::remove((dir_ / "xvfb.log").c_str());
    VirtualDisplay display(dir_ / "xvfb.log");
    if (display.Name().empty()) {
      run.trouble = "Xvfb did not start: " + ReadFile(dir_ / "xvfb.log");
      return run;
    }
    const std::string log = dir_ / ("menu-" + pack + ".log");
    std::remove(log.c_str());
    const BackgroundProgram engine(Command(pack, 1),
                                   ProgramOptions{dir_.Path(), Environment(display.Name())}, log);
    const auto startedCount = [&] { return Told(ReadFile(log), GetParam().started).size(); };
    const auto waitForStarts = [&](size_t count) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (startedCount() < count && Within(deadline)) Pause(100);
      Pause(1500);  // the screen melts into the level
    };
    waitForStarts(1);
    // The level's view once it stands still, then the menu's once it does.
    // Still: the same in four screenshots a third of a second apart, so that an engine the
    // machine's load holds up for a moment is not taken for one that has done drawing.
    std::string seen;  // what the last screenshots showed, for a failure's message
    const auto settled = [&](const std::optional<XwdImage>& unlike, int left) {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(45);
      XwdImage last(display.Screenshot());
      int still = 0;
      while (Within(deadline)) {
        Pause(300);
        XwdImage next(display.Screenshot());
        still = SameView(last, next, left) ? still + 1 : 0;
        seen = std::to_string(next.Width()) + "x" + std::to_string(next.Height()) + ", " +
               std::to_string(DifferingPixels(last, next)) + " pixels changed; " +
               display.LastError() + "; Xvfb: " + ReadFile(dir_ / "xvfb.log");
        last = std::move(next);
        if (still >= 3 && !(unlike && SameView(*unlike, last, left))) return std::optional(last);
      }
      return std::optional<XwdImage>();
    };
    const std::optional<XwdImage> view = settled(std::nullopt, 0);
    if (!view) {
      run.trouble = "the level's view did not settle (" + seen + "): " + ReadFile(log);
      return run;
    }
    display.Type({"Escape", "Return"});
    const std::optional<XwdImage> menu = settled(view, kMenuLeft);
    if (!menu) {
      run.trouble = "no menu was seen (" + seen + "): " + ReadFile(log);
      return run;
    }
    run.rows = MenuRows(*view, *menu);
    // Each choice's level: the first the engine told of after its keys.
    for (const std::string& key : keys) {
      const size_t before = startedCount();
      // The entry, and the skill the menu offers; from the second on, New Game first.
      if (key == keys.front())
        display.Type({key, "Return", "Return"});
      else
        display.Type({"Escape", "Return", key, "Return", "Return"});
      waitForStarts(before + 1);
      const std::vector<std::string> told = Told(ReadFile(log), GetParam().started);
      run.started.push_back(told.size() > before ? told[before] : "none");
    }
    run.log = ReadFile(log);
    return run;
  }

  // OpenMenu, tried again (up to three times in all) where the screen could not be read: a
  // loaded machine can hold a display or an engine up past any wait.
  MenuRun Menu(const std::string& pack, const std::vector<std::string>& keys) {
    MenuRun run;
    for (int attempt = 0; attempt < 3; ++attempt) {
      run = OpenMenu(pack, keys);
      if (run.trouble.empty()) return run;
    }
    ADD_FAILURE() << run.trouble;
    return run;
  }

  TempFolder dir_;
  TempFolder home_;
};

TEST_P(EpisodeMenu, EveryEpisodeIsListedAndStartsItsFirstLevel) {
  const ProgramResult built = RunProgram({BuildTool(), "--umapinfo", "--iwad", kIwad, "-o",
                                          "pack.wad", "E1M1=room.wad", "E5M1=" + kIwad + ":E1M2"},
                                         ProgramOptions{dir_.Path(), {}, 60});
  ASSERT_EQ(built.status, 0) << built.err;
  const ProgramResult plain = RunProgram({BuildTool(), "-o", "plain.wad", "E1M1=room.wad"},
                                         ProgramOptions{dir_.Path(), {}, 60});
  ASSERT_EQ(plain.status, 0) << plain.err;

  // The game's own menu: its title and four episodes.
  const MenuRun game = Menu("plain.wad", {});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(game.rows, 5) << "the rows of the game's own menu are not told apart";

  // The pack's: the title, the game's four (under Freedoom's names, their keys the names'
  // first letters) and the pack's fifth, each starting its first level. woof takes no digit
  // for an entry's key: the fifth is the one below the fourth.
  const MenuRun pack = Menu("pack.wad", {"o", "m", "e", "d", "Down"});
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(pack.rows, 6);
  std::map<std::string, std::string> names = LevelsTold("pack.wad", {1, 2, 3, 4, 5});
  std::string started;
  for (const std::string& told : pack.started)
    started += (names.contains(told) ? names[told] : told) + " ";
  EXPECT_EQ(started, "E1M1 E2M1 E3M1 E4M1 E5M1 ") << pack.log;
}

INSTANTIATE_TEST_SUITE_P(Engines, EpisodeMenu, ::testing::Values(kDsda, kWoof),
                         [](const ::testing::TestParamInfo<Engine>& info) {
                           return info.param.program == kDsdaDoom ? std::string("DsdaDoom")
                                                                  : std::string("Woof");
                         });

}  // namespace
}  // namespace cairnmill

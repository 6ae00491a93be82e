// cairnmill.exe under wine in tmux at 80 x 25, step by step beside the Linux tool in a
// tmux of its own, each given the same keys in a folder holding the same files: the main
// screen, the File menu, its help page on F1, the Load file dialog, the level prompts, the name
// prompt and a Save are the same cell for cell (character, foreground, background), the clock
// aside; the PWAD the Save writes is the same bytes; Alt+X ends both with status 0. Skipped, with
// the reason, where wine or the Windows build is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kWindowsDir = std::string(CAIRNMILL_BINARY_DIR) + "/windows";
constexpr const char* kFreedoom = "/usr/share/games/doom/freedoom1.wad";

std::optional<std::string> Wine() {
  for (const char* path : {"/usr/bin/wine64", "/usr/bin/wine", "/usr/lib/wine/wine64"}) {
    if (fs::exists(path)) return std::string(path);
  }
  return std::nullopt;
}

// Where the clock shows the time of day: row 1, the last eight columns.
bool IsClock(int row, int column) {
  return row == 1 && column >= 73;
}

// wine's console shows its default attribute, grey on black (7 on 0), in the terminal's
// own default colours: so read, those are grey on black.
int WindowsColour(int colour, int defaultColour) {
  return colour < 0 ? defaultColour : colour;
}

// The cells where the two screens differ, told row by row; empty when they are the same.
std::string Differences(const Screen& linux, const Screen& windows) {
  std::ostringstream told;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      if (IsClock(row, column)) continue;
      const ScreenCell& a = linux.At(row, column);
      const ScreenCell& b = windows.At(row, column);
      if (a.character == b.character && a.foreground == WindowsColour(b.foreground, 7) &&
          a.background == WindowsColour(b.background, 0)) {
        continue;
      }
      told << "row " << row << " column " << column << ": linux U+" << std::hex
           << static_cast<uint32_t>(a.character) << std::dec << " " << a.foreground << "/"
           << a.background << ", windows U+" << std::hex << static_cast<uint32_t>(b.character)
           << std::dec << " " << b.foreground << "/" << b.background << "\n";
      break;  // one a row is enough to tell
    }
  }
  return told.str();
}

// The Windows tool under wine in a tmux of its own.
SessionOptions WindowsTool(const std::string& wine, const std::string& folder, int columns = 80,
                           int rows = 25) {
  SessionOptions windows;
  windows.command = {wine, kWindowsDir + "/cairnmill.exe"};
  windows.workingDirectory = folder;
  windows.environment = {"WINEPREFIX=" + kWindowsDir + "/wine-prefix",
                         "WINEDEBUG=-all",
                         "WINEDLLOVERRIDES=mscoree,mshtml=",
                         "DISPLAY=",
                         "LANG=C.UTF-8",
                         "LC_ALL=C.UTF-8"};
  windows.columns = columns;
  windows.rows = rows;
  return windows;
}

// Why the Windows group cannot run here, or nullopt.
std::optional<std::string> CannotRun() {
  if (!Wine()) return "wine is not installed";
  if (!fs::exists(kWindowsDir + "/cairnmill.exe"))
    return "no Windows build (scripts/build-windows needs mingw-w64)";
  return std::nullopt;
}

class WindowsConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::optional<std::string> reason = CannotRun()) GTEST_SKIP() << *reason;
    const std::string wine = *Wine();
    if (!fs::exists(kFreedoom)) GTEST_SKIP() << "install Debian's freedoom package";
    for (const testing::TempFolder* folder : {&linuxFolder_, &windowsFolder_}) {
      // Names that fit 8.3, so both list them as they are.
      fs::copy_file(kFreedoom, *folder / "free1.wad");
      fs::copy_file(kFreedoom, *folder / "maps.wad");
      fs::create_directory(*folder / "sub");
    }
    SessionOptions linux;
    linux.command = {std::string(CAIRNMILL_BINARY_DIR) + "/cairnmill"};
    linux.workingDirectory = linuxFolder_.Path();
    linux.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    linux_ = std::make_unique<TmuxSession>(linux);
    windows_ = std::make_unique<TmuxSession>(WindowsTool(wine, windowsFolder_.Path()));
  }

  // Waits until both show `text` at the row and column, then until their screens agree.
  void ExpectSameScreens(const std::string& step, int row, int column, const std::string& text) {
    SCOPED_TRACE(step);
    int cells = 0;
    for (const char c : text) cells += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    const auto shows = [&](const Screen& screen) {
      return screen.RowText(row, column, cells) == text;
    };
    ASSERT_TRUE(linux_->WaitFor(shows)) << "linux:\n" << linux_->Text();
    // wine's first start in a fresh prefix takes a while.
    ASSERT_TRUE(windows_->WaitFor(shows, std::chrono::milliseconds(90000))) << "windows:\n"
                                                                            << windows_->Text();
    std::string differences;
    // A frame may still be on its way: the screens have a moment to settle.
    for (int attempt = 0; attempt < 100; ++attempt) {
      differences = Differences(linux_->Capture(), windows_->Capture());
      if (differences.empty()) return;
      usleep(100000);
    }
    ADD_FAILURE() << step << ": the screens differ\n"
                  << differences << "linux:\n"
                  << linux_->Text() << "windows:\n"
                  << windows_->Text();
  }

  void BothText(const std::string& text) {
    linux_->SendText(text);
    windows_->SendText(text);
  }
  void BothKeys(const std::vector<std::string>& keys) {
    linux_->SendKeys(keys);
    windows_->SendKeys(keys);
  }

  testing::TempFolder linuxFolder_;
  testing::TempFolder windowsFolder_;
  std::unique_ptr<TmuxSession> linux_;
  std::unique_ptr<TmuxSession> windows_;
};

TEST_F(WindowsConsole, EachScreenOfASaveIsTheLinuxToolsScreen) {
  ExpectSameScreens("the main screen", 5, 32, "Current Settings:");
  BothKeys({"M-f"});
  ExpectSameScreens("the File menu", 3, 3, " Set pWad...    ");
  BothKeys({"F1"});
  ExpectSameScreens("the help page on F1", 19, 22, "      Press Any Key to continue");
  for (int i = 0; i < 2; ++i) {
    linux_->SendEscape();
    windows_->SendEscape();
  }
  ExpectSameScreens("the menu closed", 5, 32, "Current Settings:");
  BothKeys({"M-p"});
  ExpectSameScreens("the Pwad menu", 3, 9, " Add a pWad...     ");
  BothKeys({"Enter"});
  ExpectSameScreens("the Load file dialog", 2, 28, " Load file ");
  BothKeys({"Tab", "Down"});
  ExpectSameScreens("the dialog's files", 2, 28, " Load file ");
  BothKeys({"Enter"});
  ExpectSameScreens("the target slot prompt", 5, 16, "Compiled Wad ExMy");
  BothText("11");
  ExpectSameScreens("the source level prompt", 5, 17, "Loading Wad ExMy");
  BothText("13");
  ExpectSameScreens("the slot filled", 5, 32, "Current Settings:");
  BothText("F");
  BothText("p");
  ExpectSameScreens("the name prompt", 5, 16, "Compiled Wad Name");
  BothText("out.wad");
  BothKeys({"Enter"});
  ExpectSameScreens("the name set", 6, 20, "Current WAD:out.wad");
  BothText("F");
  BothText("s");
  // E1M3 in E1M1 has its secret exit lead to a slot the pack does not fill: said on a page.
  ExpectSameScreens("the words page of the Save", 5, 30, "What the build said");
  BothKeys({"Enter"});
  ExpectSameScreens("after the Save", 6, 20, "Current WAD:out.wad");
  ASSERT_TRUE(fs::exists(linuxFolder_ / "out.wad"));
  ASSERT_TRUE(fs::exists(windowsFolder_ / "out.wad")) << windows_->Text();
  EXPECT_TRUE(testing::ReadFile(linuxFolder_ / "out.wad") ==
              testing::ReadFile(windowsFolder_ / "out.wad"))
      << "the two Saves wrote other bytes";

  BothKeys({"M-x"});
  for (TmuxSession* session : {linux_.get(), windows_.get()}) {
    const std::optional<PaneEnd> end = session->WaitForEnd();
    ASSERT_TRUE(end.has_value()) << "the tool did not end:\n" << session->Text();
    EXPECT_EQ(end->status, 0);
  }
}

// Ctrl+C ends the tool as Ctrl+C ends a Windows program (status 0xC000013A, of which a
// shell sees the low byte), with the console handed back: nothing of the tool's screen
// stays.
TEST(WindowsConsoleEnd, CtrlCEndsTheToolAndHandsTheConsoleBack) {
  if (const std::optional<std::string> reason = CannotRun()) GTEST_SKIP() << *reason;
  testing::TempFolder folder;
  TmuxSession windows(WindowsTool(*Wine(), folder.Path()));
  ASSERT_TRUE(windows.WaitForText("Current Settings:", std::chrono::milliseconds(90000)))
      << windows.Text();
  windows.SendKeys({"C-c"});
  const std::optional<PaneEnd> end = windows.WaitForEnd();
  ASSERT_TRUE(end.has_value()) << "Ctrl+C did not end the tool:\n" << windows.Text();
  EXPECT_EQ(end->status, 0x3A);
  EXPECT_EQ(windows.Text().find("Current Settings:"), std::string::npos) << windows.Text();
}

// A console smaller than 80 x 25 shows what it needs and how to get it; Alt+X ends the
// tool from there.
TEST(WindowsConsoleEnd, ASmallConsoleIsToldAndAltXEndsTheTool) {
  if (const std::optional<std::string> reason = CannotRun()) GTEST_SKIP() << *reason;
  testing::TempFolder folder;
  TmuxSession windows(WindowsTool(*Wine(), folder.Path(), 70, 20));
  ASSERT_TRUE(windows.WaitForText("Cairnmill needs 80 x 25; the console is 70 x 20.",
                                  std::chrono::milliseconds(90000)))
      << windows.Text();
  EXPECT_TRUE(windows.WaitForText("mode con cols=80 lines=25")) << windows.Text();
  windows.SendKeys({"M-x"});
  const std::optional<PaneEnd> end = windows.WaitForEnd();
  ASSERT_TRUE(end.has_value()) << "Alt+X did not end the tool:\n" << windows.Text();
  EXPECT_EQ(end->status, 0);
}

}  // namespace
}  // namespace cairnmill::e2e

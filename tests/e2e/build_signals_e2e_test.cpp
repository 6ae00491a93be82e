// "Save pWad..." in a real terminal when the tool is told to end during the build, and
// when the output meets a file size limit: the earlier output stays, nothing is left
// behind, and the terminal is handed back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"
#include "support/wad_fixture.h"

namespace cairnmill::e2e {
namespace {

namespace fs = std::filesystem;
// An earlier output of the tool: a WAD, which a build may replace.
constexpr const char* kEarlierOutput = "PWAD, an earlier pack";

using cairnmill::testing::FolderNames;
using cairnmill::testing::ReadFile;

// Bytes the process has written so far (its terminal output included), from /proc.
int64_t BytesWritten(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  int64_t value = 0;
  while (io >> key >> value) {
    if (key == "wchar:") return value;
  }
  return -1;
}

// Whether the signal waits for the (stopped) process: /proc shows the pending sets in hex.
// Polls until the condition holds or the default timeout passes; returns whether it held.
bool Until(const std::function<bool()>& holds) {
  const auto deadline = std::chrono::steady_clock::now() + kDefaultTimeout;
  while (!holds() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return holds();
}

// The "State:" letter of the process (T: stopped), or 0.
char ProcessState(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("State:") && line.size() > 7) return line[7];
  }
  return 0;
}

bool SignalPending(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigPnd:") && !line.starts_with("ShdPnd:")) continue;
    const unsigned long long set = std::stoull(line.substr(7), nullptr, 16);
    if ((set >> (signal - 1)) & 1) return true;
  }
  return false;
}

// A level whose THINGS lump is so large (a sparse file, so it costs no disk) that the
// build is still copying it when the test acts.
void WriteHugeLevelWad(const std::string& path) {
  constexpr int64_t kHugeLump = int64_t{3} << 29;  // 1.5 GiB
  constexpr int32_t kDataStart = 12 + 3 * 16;      // the directory comes first
  const std::string bytes = testing::HeaderBytes("PWAD", 3, 12) +
                            testing::EntryBytes(kDataStart, 0, "E1M1") +
                            testing::EntryBytes(kDataStart, int32_t(kHugeLump), "THINGS") +
                            testing::EntryBytes(int32_t(kDataStart + kHugeLump), 1, "BLOCKMAP");
  testing::WriteFile(path, bytes);
  ASSERT_EQ(truncate(path.c_str(), kDataStart + kHugeLump + 1), 0);
}

class BuildInTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "cairnmill-stop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    testing::WriteFile(folder_ + "/OUT.WAD", kEarlierOutput);
  }
  void TearDown() override {
    session_.reset();
    fs::remove_all(folder_);
  }

  // Runs the tool under a shell that reports how it ended and the terminal's modes.
  void Start(const std::string& before = "") {
    SessionOptions options;
    options.workingDirectory = folder_;
    options.environment = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    options.command = {
        "sh", "-c",
        before + "trap : INT; \"$0\"; echo \"ended $?\"; stty -a; echo modes-listed; sleep 600",
        std::string(CAIRNMILL_BINARY_DIR) + "/cairnmill"};
    session_ = std::make_unique<TmuxSession>(options);
    ASSERT_TRUE(session_->WaitForText("Current Settings:")) << session_->Text();
  }

  bool WaitForAt(int row, int column, const std::string& text) {
    return session_->WaitFor([&](const Screen& screen) {
      return screen.RowText(row, column, static_cast<int>(text.size())) == text;
    });
  }
  void Expect(int row, int column, const std::string& text) {
    ASSERT_TRUE(WaitForAt(row, column, text)) << "no \"" << text << "\":\n" << session_->Text();
  }

  // Fills E1M1 from the named file, names the output OUT and opens the File menu, where
  // "s" starts "Save pWad...".
  void PrepareBuildFrom(const std::string& source) {
    session_->SendKeys({"M-p"});
    Expect(3, 9, " Add a pWad...     ");
    session_->SendKeys({"Enter"});
    Expect(4, 13, "Name");
    for (int i = 0; i < 5; ++i) session_->SendKeys({"DC"});
    session_->SendText(source);
    session_->SendKeys({"Enter"});
    Expect(5, 16, "Compiled Wad ExMy");
    session_->SendText("11");
    Expect(5, 17, "Loading Wad ExMy");
    session_->SendText("11");
    Expect(9, 15, source);
    session_->SendText("F");
    Expect(3, 3, " Set pWad...    ");
    session_->SendText("p");
    Expect(5, 16, "Compiled Wad Name");
    session_->SendText("OUT");
    session_->SendKeys({"Enter"});
    Expect(6, 20, "Current WAD:OUT");
    session_->SendText("F");
    Expect(3, 3, " Set pWad...    ");
  }

  void ExpectTerminalHandedBack() {
    // The shell reports the end before it lists the modes; read them once listed.
    EXPECT_TRUE(session_->WaitForText("modes-listed")) << session_->Text();
    const std::string text = session_->Text();
    for (const char* mode : {"icanon", "echo", "isig"}) {
      EXPECT_TRUE(std::regex_search(text, std::regex(std::string("(^|\\s)") + mode + "(\\s|$)")))
          << mode << " not restored:\n"
          << text;
    }
    EXPECT_FALSE(session_->AlternateScreen());
  }

  std::string folder_;
  std::unique_ptr<TmuxSession> session_;
};

struct StopCase {
  const char* name;
  int signal;
  bool byKey;  // Ctrl+C typed, rather than kill()
};

class StopDuringTheBuildTest : public BuildInTerminalTest,
                               public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDuringTheBuildTest, EndsByTheSignalAndKeepsTheEarlierOutput) {
  const StopCase& c = GetParam();
  WriteHugeLevelWad(folder_ + "/BIG.WAD");
  Start();
  PrepareBuildFrom("BIG.WAD");
  if (HasFatalFailure()) return;
  const std::optional<pid_t> tool = FindDescendant(session_->PanePid(), "cairnmill");
  ASSERT_TRUE(tool);
  // Held still as soon as the copy is under way (far more written than any screen), so
  // the signal comes in the middle of the huge lump however fast the machine copies.
  const int64_t before = BytesWritten(*tool);
  session_->SendText("s");
  ASSERT_TRUE(Until([&] { return BytesWritten(*tool) >= before + (int64_t{8} << 20); }))
      << "the build did not start:\n"
      << session_->Text();
  ASSERT_EQ(kill(*tool, SIGSTOP), 0);
  // kill() returns before the process has stopped; a signal sent before that would be
  // handled at once and never show as pending.
  ASSERT_TRUE(Until([&] { return ProcessState(*tool) == 'T'; }));
  if (c.byKey) {
    session_->SendKeys({"C-c"});
  } else {
    ASSERT_EQ(kill(*tool, c.signal), 0);
  }
  // A typed Ctrl+C goes through tmux and the terminal first.
  EXPECT_TRUE(Until([&] { return SignalPending(*tool, c.signal); }));
  ASSERT_EQ(kill(*tool, SIGCONT), 0);
  ASSERT_TRUE(session_->WaitForText("ended " + std::to_string(128 + c.signal))) << session_->Text();
  EXPECT_EQ(ReadFile(folder_ + "/OUT.WAD"), kEarlierOutput);
  EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{"BIG.WAD", "OUT.WAD"}));
  ExpectTerminalHandedBack();
}

INSTANTIATE_TEST_SUITE_P(Signals, StopDuringTheBuildTest,
                         ::testing::Values(StopCase{"SIGTERM", SIGTERM, false},
                                           StopCase{"SIGHUP", SIGHUP, false},
                                           StopCase{"SIGINT", SIGINT, false},
                                           StopCase{"CtrlC", SIGINT, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BuildInTerminalTest, AFileSizeLimitIsCantWriteAndTheToolGoesOn) {
  // A level of a megabyte against a limit of 256 KiB, well above what a frame of the
  // screen takes (the terminal output goes through a memory file too).
  testing::WriteFile(folder_ + "/SRC.WAD",
                     testing::WadBytes(testing::Level("E1M1", std::string(200000, 'a'))));
  Start("ulimit -f 512; ");
  PrepareBuildFrom("SRC.WAD");
  if (HasFatalFailure()) return;
  session_->SendText("s");
  Expect(14, 12, "Error: Can't write pWad!");
  session_->SendKeys({"Escape"});
  Expect(5, 32, "Current Settings:");
  EXPECT_EQ(ReadFile(folder_ + "/OUT.WAD"), kEarlierOutput);
  EXPECT_EQ(FolderNames(folder_), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
  session_->SendKeys({"M-x"});
  ASSERT_TRUE(session_->WaitForText("ended 0")) << session_->Text();
  ExpectTerminalHandedBack();
}

}  // namespace
}  // namespace cairnmill::e2e

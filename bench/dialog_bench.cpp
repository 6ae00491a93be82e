// The Load file dialog on a folder of 50,000 WADs (with 500 other files and two folders),
// beside a folder of 6 WADs measured in the same run: the time from the key that opens the
// dialog to its settled screen (the first wait for a key), medians of pairs with their
// spread, and the stat calls one opening makes (strace -c), beside the entries it shows.
// Exits 1 when a goal is missed: at most 0.15 s, and no stat beyond what the dialog shows.
//
// Usage: dialog_bench               the whole run
//        dialog_bench --once FOLDER one opening on FOLDER (what strace counts)
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "files/file_table.h"
#include "files/load_file_dialog.h"
#include "support/headless.h"

namespace cairnmill {
namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kWads = 50000;
constexpr int kOthers = 500;
constexpr int kFolders = 2;
constexpr double kGoalSeconds = 0.15;

struct Opening {
  double seconds = 0;
  int listed = 0;
};

// Opens the dialog on the folder (listing "*.wad" as it does) and closes it with Esc once
// it waits for a key.
Opening OpenDialog(const std::string& folder) {
  auto platform = std::make_unique<HeadlessPlatform>();
  auto table = std::make_unique<FileTable>();
  auto save = std::make_unique<ScreenSaveBuffer>();
  std::string directory = folder;
  SteadyClock::time_point settled{};
  platform->keyboard.Then([&] { settled = SteadyClock::now(); });
  platform->keyboard.Press(ascii::kEscape);
  const auto start = SteadyClock::now();
  LoadFileDialog({*table, *save, directory}, platform->platform);
  return {std::chrono::duration<double>(settled - start).count(), table->entryCount};
}

void Touch(const fs::path& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
}

void MakeFolder(const fs::path& folder, int wads, int others, int folders) {
  fs::create_directories(folder);
  char name[32];
  for (int i = 0; i < wads; ++i) {
    std::snprintf(name, sizeof name, "lv%06d.wad", i);
    Touch(folder / name);
  }
  for (int i = 0; i < others; ++i) {
    std::snprintf(name, sizeof name, "note%04d.txt", i);
    Touch(folder / name);
  }
  for (int i = 0; i < folders; ++i) fs::create_directory(folder / ("maps" + std::to_string(i)));
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The stat calls (stat, lstat, fstat, newfstatat, statx, ...) of one opening, by
// strace -c; -1 when strace cannot run here.
long StatCalls(const std::string& self, const std::string& folder, const fs::path& work) {
  const fs::path report = work / "strace.txt";
  const std::string command = "strace -f -c -o '" + report.string() + "' '" + self + "' --once '" +
                              folder + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return -1;
  std::ifstream in(report);
  std::string line;
  long calls = 0;
  while (std::getline(in, line)) {
    // "% time  seconds  usecs/call  calls  [errors]  syscall"
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string w; words >> w;) fields.push_back(w);
    if (fields.size() < 5) continue;
    const std::string& name = fields.back();
    if (name.find("stat") != std::string::npos && name.find("statfs") == std::string::npos) {
      calls += std::atol(fields[3].c_str());
    }
  }
  return calls;
}

int Run(const std::string& self) {
  const fs::path work =
      fs::temp_directory_path() / ("cairnmill-dialog-" + std::to_string(getpid()));
  const fs::path big = work / "big";
  const fs::path small = work / "small";
  MakeFolder(big, kWads, kOthers, kFolders);
  MakeFolder(small, 6, 0, 0);

  std::vector<double> bigTimes, smallTimes, ratios;
  Opening bigOpening, smallOpening;
  OpenDialog(big.string());  // the folder in the page cache, as a user's would be
  for (int pair = 0; pair < 7; ++pair) {
    bigOpening = OpenDialog(big.string());
    smallOpening = OpenDialog(small.string());
    bigTimes.push_back(bigOpening.seconds);
    smallTimes.push_back(smallOpening.seconds);
  }
  const double bigMedian = Median(bigTimes);
  const double smallMedian = Median(smallTimes);
  std::printf("%-34s %10s %10s %12s\n", "Load file dialog", "figure", "reference", "goal");
  std::printf("%-34s %9.4fs %9.4fs %11.2fs   (spread %.4f-%.4f s)\n", "open to settled screen",
              bigMedian, smallMedian, kGoalSeconds,
              *std::min_element(bigTimes.begin(), bigTimes.end()),
              *std::max_element(bigTimes.begin(), bigTimes.end()));
  std::printf("%-34s %10d %10d\n", "entries listed", bigOpening.listed, smallOpening.listed);

  bool ok = bigMedian <= kGoalSeconds;
  const long bigStats = StatCalls(self, big.string(), work);
  const long smallStats = StatCalls(self, small.string(), work);
  if (bigStats < 0 || smallStats < 0) {
    std::printf("%-34s skipped: strace cannot trace here\n", "stat calls per opening");
  } else {
    // Beyond the listed entries: a few for the process, the folder and its parent; the
    // reference folder shows how many.
    const long allowed = bigOpening.listed + (smallStats - smallOpening.listed);
    std::printf("%-34s %10ld %10ld %12ld   (folder holds %d entries)\n", "stat calls per opening",
                bigStats, smallStats, allowed, kWads + kOthers + kFolders);
    ok = ok && bigStats <= allowed;
  }
  fs::remove_all(work);
  std::printf("%s\n", ok ? "goals met" : "GOAL MISSED");
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace cairnmill

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--once") {
    std::printf("%d\n", cairnmill::OpenDialog(argv[2]).listed);
    return 0;
  }
  if (argc != 1) {
    std::fprintf(stderr, "usage: dialog_bench [--once FOLDER]\n");
    return 2;
  }
  return cairnmill::Run(std::filesystem::canonical("/proc/self/exe").string());
}

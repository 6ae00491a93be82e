// Real data: every level of Freedoom's first IWAD built into one PWAD, checked byte by
// byte against the source and then read by two independent programs, zdbsp and
// chocolate-doom. The packages are test dependencies; a missing one fails the test.
#include <gtest/gtest.h>

#include <future>

#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string kIwad = kGamesFolder + "freedoom1.wad";
const std::string& kDoom = kChocolateDoom;

std::string Padded(const std::string& name) {
  return NameField(name);
}

class Freedoom : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new TempFolder;
    std::vector<std::string> arguments{BuildTool(), "-o", "levels.wad"};
    for (int e = 1; e <= 3; ++e) {
      for (int m = 1; m <= 9; ++m) {
        arguments.push_back("E" + std::to_string(e) + "M" + std::to_string(m) + "=" + kIwad);
      }
    }
    build_ = new ProgramResult(RunProgram(arguments, ProgramOptions{directory_->Path(), {}, 60}));
  }
  static void TearDownTestSuite() {
    delete build_;
    delete directory_;
  }

  void SetUp() override {
    ASSERT_EQ(access(kIwad.c_str(), R_OK), 0) << kIwad << " is missing: install Debian's freedoom";
    ASSERT_EQ(build_->status, 0) << build_->err;
  }

  static std::string Output() { return *directory_ / "levels.wad"; }
  // Runs chocolate-doom without sound or window, its files kept in a private home.
  static ProgramResult Doom(std::vector<std::string> arguments, int seconds) {
    TempFolder home;
    arguments.insert(arguments.begin(), {kDoom, "-iwad", kIwad, "-nosound", "-nomusic", "-nogui"});
    return RunProgram(arguments, ProgramOptions{directory_->Path(),
                                                {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy",
                                                 "SDL_AUDIODRIVER=dummy"},
                                                seconds});
  }

  static TempFolder* directory_;
  static ProgramResult* build_;
};

TempFolder* Freedoom::directory_ = nullptr;
ProgramResult* Freedoom::build_ = nullptr;

TEST_F(Freedoom, EveryLevelIsCopiedByteForByte) {
  const std::string source = ReadFile(kIwad);
  const std::string output = ReadFile(Output());
  const ParsedWad in = ParseWad(source);
  const ParsedWad out = ParseWad(output);
  ASSERT_EQ(out.magic, "PWAD");
  EXPECT_EQ(static_cast<size_t>(out.directoryOffset) + 16 * out.entries.size(), output.size());

  size_t next = 0;  // output entry
  int64_t position = 12;
  for (int e = 1; e <= 3; ++e) {
    for (int m = 1; m <= 9; ++m) {
      const std::string level = "E" + std::to_string(e) + "M" + std::to_string(m);
      SCOPED_TRACE(level);
      size_t i = 0;
      while (i < in.entries.size() && in.entries[i].name.substr(0, 4) != level) ++i;
      ASSERT_LT(i, in.entries.size());
      ASSERT_LT(next, out.entries.size());
      EXPECT_EQ(out.entries[next].name, Padded(level));
      EXPECT_EQ(out.entries[next].offset, 12);
      EXPECT_EQ(out.entries[next].size, 0);
      ++next;
      int lumps = 0;
      for (++i; i < in.entries.size(); ++i, ++next, ++lumps) {
        const ParsedEntry& from = in.entries[i];
        ASSERT_LT(next, out.entries.size());
        const ParsedEntry& to = out.entries[next];
        EXPECT_EQ(to.name, from.name);
        EXPECT_EQ(to.offset, position);
        ASSERT_EQ(to.size, from.size);
        EXPECT_TRUE(output.compare(to.offset, to.size, source, from.offset, from.size) == 0)
            << from.name;
        position += to.size;
        if (from.name == "BLOCKMAP") break;
      }
      EXPECT_EQ(lumps, 9);  // THINGS to BLOCKMAP (BLOCKMAP is the tenth, counted on break)
      ++next;
    }
  }
  EXPECT_EQ(next, out.entries.size());
  EXPECT_EQ(out.directoryOffset, position);
}

TEST_F(Freedoom, ZdbspReadsTheOutput) {
  ASSERT_EQ(access(kZdbsp.c_str(), X_OK), 0) << "install Debian's zdbsp";
  const ProgramResult result = RunProgram({kZdbsp, "-o", *directory_ / "rebuilt.wad", Output()},
                                          ProgramOptions{{}, {}, 120});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  const ParsedWad rebuilt = ParseWad(ReadFile(*directory_ / "rebuilt.wad"));
  EXPECT_EQ(rebuilt.magic, "PWAD");
  int markers = 0;
  for (const ParsedEntry& entry : rebuilt.entries)
    markers += entry.name[0] == 'E' && entry.name[2] == 'M';
  EXPECT_EQ(markers, 27);
}

// chocolate-doom's -timedemo ends through its error exit, printing "timed N gametics";
// a level that fails to load ends it early with another message instead.
std::string TimedLine(const ProgramResult& result) {
  const size_t at = result.err.find("timed ");
  if (at == std::string::npos) return "";
  return result.err.substr(at, result.err.find(" in ", at) - at);
}

TEST_F(Freedoom, ChocolateDoomPlaysTheDemosTheSameOnTheBuiltLevels) {
  ASSERT_EQ(access(kDoom.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  // Each run takes seconds, mostly start-up: run them side by side.
  std::vector<std::pair<std::future<ProgramResult>, std::future<ProgramResult>>> runs;
  const std::vector<std::string> demos{"demo1", "demo2", "demo3"};
  for (const std::string& demo : demos) {
    runs.emplace_back(std::async(std::launch::async,
                                 [demo] {
                                   return Doom({"-timedemo", demo}, 120);
                                 }),
                      std::async(std::launch::async, [demo] {
                        return Doom({"-file", "levels.wad", "-timedemo", demo}, 120);
                      }));
  }
  for (size_t i = 0; i < demos.size(); ++i) {
    SCOPED_TRACE(demos[i]);
    const ProgramResult plain = runs[i].first.get();
    const ProgramResult built = runs[i].second.get();
    EXPECT_NE(built.out.find("adding levels.wad"), std::string::npos) << built.out;
    EXPECT_NE(TimedLine(plain), "") << plain.err;
    // The same level data gives the same game, tic for tic.
    EXPECT_EQ(TimedLine(built), TimedLine(plain)) << built.err;
  }
}

TEST_F(Freedoom, ChocolateDoomRunsWarpedLevelsUntilStopped) {
  ASSERT_EQ(access(kDoom.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  constexpr int kAlarmStatus = 128 + SIGALRM;
  std::vector<std::future<ProgramResult>> runs;
  for (const auto& [e, m] : {std::pair{"1", "1"}, {"2", "5"}, {"3", "9"}}) {
    runs.push_back(std::async(std::launch::async, [e = e, m = m] {
      return Doom({"-file", "levels.wad", "-warp", e, m}, 4);
    }));
  }
  for (auto& run : runs) {
    const ProgramResult result = run.get();
    // Still playing when the time ran out: the level loaded.
    EXPECT_EQ(result.status, kAlarmStatus) << result.err;
  }
  // The check can fail: a level with broken data stops the engine at once.
  std::vector<TestLump> broken{{"E1M1", ""}};
  for (const char* name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS", "SSECTORS",
                           "NODES", "SECTORS", "REJECT", "BLOCKMAP"}) {
    broken.push_back({name, std::string(13, '\x07')});
  }
  WriteFile(*directory_ / "broken.wad", WadBytes(broken));
  const ProgramResult bad = Doom({"-file", "broken.wad", "-warp", "1", "1"}, 20);
  EXPECT_NE(bad.status, kAlarmStatus);
  EXPECT_NE(bad.status, 0);
}

}  // namespace
}  // namespace cairnmill

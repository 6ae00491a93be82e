// Real data beyond Doom 1: all 32 levels of Freedoom's Doom II IWAD and of FreeDM into
// MAP01..MAP32, and packs that move levels between the two games, checked byte for byte
// with the tests' own parser, then read by chocolate-doom, zdbsp, DeuTex and glbsp.
// The packages are test dependencies; a missing one fails the test.
#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "support/run_program.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

const std::string& kGames = kGamesFolder;
const std::string& kDoom = kChocolateDoom;
const std::string kDeutex = "/usr/games/deutex";
const std::string kGlbsp = "/usr/bin/glbsp";

std::string Map(int n) {
  return MapName::Numbered(n)->Text();
}

// A source read once for every comparison.
struct Source {
  std::string bytes;
  ParsedWad parsed;
  explicit Source(const std::string& path) : bytes(ReadFile(path)), parsed(ParseWad(bytes)) {}
};

class Doom2Levels : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directory_ = new TempFolder;
    for (const char* game : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
      if (access((kGames + game).c_str(), R_OK) != 0) return;  // SetUp says which
      sources_[game] = new Source(kGames + game);
    }
  }
  static void TearDownTestSuite() {
    for (auto& [name, source] : sources_) delete source;
    sources_.clear();
    delete directory_;
  }
  void SetUp() override {
    for (const char* game : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
      ASSERT_TRUE(sources_.count(game))
          << kGames << game << " is missing: install Debian's "
          << (std::string(game) == "freedm.wad" ? "freedm" : "freedoom");
    }
  }

  // Builds `output` from (target, game, level) slots and checks it against the sources.
  static void BuildAndCompare(const std::string& output,
                              const std::vector<std::array<std::string, 3>>& slots) {
    std::vector<std::string> arguments{BuildTool(), "-o", output};
    std::vector<PackSlot> expected;
    for (const auto& [target, game, level] : slots) {
      arguments.push_back(target + "=" + kGames + game + ":" + level);
      expected.push_back({target, &sources_[game]->bytes, &sources_[game]->parsed, level});
    }
    const ProgramResult result = RunProgram(arguments, ProgramOptions{directory_->Path(), {}, 60});
    ASSERT_EQ(result.status, 0) << result.err;
    // Nothing is left out of a level; a slot warning (a boss rule, a way back that moving
    // levels between slots changes) is no loss.
    EXPECT_EQ(std::regex_replace(result.err, kSlotWarning, ""), "");
    // The slots are given in the order they are written.
    EXPECT_EQ(PackDifference(ReadFile(*directory_ / output), expected), "");
  }

  static inline const std::regex kSlotWarning{
      "cairnmill-build: warning: (E[1-9]M[1-9]|MAP[0-9][0-9]) \\([^\n]*\n"};

  static std::vector<std::array<std::string, 3>> AllLevels(const std::string& game) {
    std::vector<std::array<std::string, 3>> slots;
    for (int n = 1; n <= 32; ++n) slots.push_back({Map(n), game, Map(n)});
    return slots;
  }

  // Runs chocolate-doom without sound or window until it is stopped: a level that loads
  // keeps it running, one that fails ends it at once with an error.
  static ProgramResult Warp(const std::string& iwad, const std::string& pack,
                            std::vector<std::string> warp) {
    TempFolder home;
    std::vector<std::string> arguments{kDoom,      "-iwad",    kGames + iwad, "-file", pack,
                                       "-nosound", "-nomusic", "-nogui",      "-warp"};
    arguments.insert(arguments.end(), warp.begin(), warp.end());
    return RunProgram(arguments, ProgramOptions{directory_->Path(),
                                                {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy",
                                                 "SDL_AUDIODRIVER=dummy"},
                                                4});
  }

  static TempFolder* directory_;
  static std::map<std::string, Source*> sources_;
};

TempFolder* Doom2Levels::directory_ = nullptr;
std::map<std::string, Source*> Doom2Levels::sources_;

TEST_F(Doom2Levels, AllLevelsOfFreedoom2AndFreedmAreCopiedByteForByte) {
  BuildAndCompare("freedoom2-all.wad", AllLevels("freedoom2.wad"));
  BuildAndCompare("freedm-all.wad", AllLevels("freedm.wad"));
}

TEST_F(Doom2Levels, LevelsMoveBetweenTheGamesWhole) {
  BuildAndCompare("mixed.wad", {{"E1M1", "freedoom2.wad", "MAP07"},
                                {"E2M2", "freedm.wad", "MAP05"},
                                {"E4M1", "freedoom2.wad", "MAP01"},
                                {"MAP01", "freedoom1.wad", "E3M7"},
                                {"MAP02", "freedoom1.wad", "E1M1"},
                                {"MAP32", "freedm.wad", "MAP32"}});
}

TEST_F(Doom2Levels, ChocolateDoomPlaysTheBuiltLevels) {
  ASSERT_EQ(access(kDoom.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  BuildAndCompare("all2.wad", AllLevels("freedoom2.wad"));
  BuildAndCompare("alldm.wad", AllLevels("freedm.wad"));
  BuildAndCompare("cross.wad",
                  {{"E1M1", "freedoom2.wad", "MAP07"}, {"MAP01", "freedoom1.wad", "E3M7"}});
  const struct {
    std::string iwad, pack;
    std::vector<std::string> warp;
  } runs[] = {
      {"freedoom2.wad", "all2.wad", {"1"}},  {"freedoom2.wad", "all2.wad", {"32"}},
      {"freedm.wad", "alldm.wad", {"17"}},   {"freedoom1.wad", "cross.wad", {"1", "1"}},
      {"freedoom2.wad", "cross.wad", {"1"}},
  };
  std::vector<std::future<ProgramResult>> results;
  for (const auto& run : runs) {
    results.push_back(
        std::async(std::launch::async, [&run] { return Warp(run.iwad, run.pack, run.warp); }));
  }
  constexpr int kAlarmStatus = 128 + SIGALRM;
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(runs[i].pack + " -warp " + runs[i].warp[0]);
    const ProgramResult result = results[i].get();
    // Still playing when the time ran out, and nothing said went wrong.
    EXPECT_EQ(result.status, kAlarmStatus) << result.err;
    EXPECT_EQ(result.err.find("Error"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("not found"), std::string::npos) << result.err;
  }
}

TEST_F(Doom2Levels, ZdbspAndDeutexReadTheBuiltLevels) {
  ASSERT_EQ(access(kZdbsp.c_str(), X_OK), 0) << "install Debian's zdbsp";
  ASSERT_EQ(access(kDeutex.c_str(), X_OK), 0) << "install Debian's deutex";
  BuildAndCompare("readers.wad", AllLevels("freedoom2.wad"));
  const ProgramResult zdbsp = RunProgram(
      {kZdbsp, "-o", *directory_ / "rebuilt.wad", *directory_ / "readers.wad"}, {{}, {}, 120});
  EXPECT_EQ(zdbsp.status, 0) << zdbsp.out << zdbsp.err;
  EXPECT_EQ(Levels(ParseWad(ReadFile(*directory_ / "rebuilt.wad"))).size(), 32u);
  // DeuTex names Doom II's IWAD by its folder and its own name for it.
  ASSERT_EQ(mkdir((*directory_ / "iwad").c_str(), 0755), 0);
  ASSERT_EQ(symlink((kGames + "freedoom2.wad").c_str(), (*directory_ / "iwad/doom2.wad").c_str()),
            0);
  const ProgramResult deutex =
      RunProgram({kDeutex, "-doom2", *directory_ / "iwad", "-wadir", *directory_ / "readers.wad"},
                 {{}, {}, 60});
  EXPECT_EQ(deutex.status, 0) << deutex.err;
  for (int n = 1; n <= 32; ++n) {
    EXPECT_NE(deutex.out.find("Level Map " + std::to_string(n) + "\n"), std::string::npos) << n;
  }
}

// GL nodes as glbsp writes them travel with their level, under its new name.
TEST_F(Doom2Levels, GlNodesMadeByGlbspAreCarriedAndRenamed) {
  ASSERT_EQ(access(kGlbsp.c_str(), X_OK), 0) << "install Debian's glbsp";
  BuildAndCompare("plain.wad", {{"MAP01", "freedoom2.wad", "MAP03"}});
  const ProgramResult glbsp =
      RunProgram({kGlbsp, "-q", "-xp", *directory_ / "plain.wad", "-o", *directory_ / "gl.wad"},
                 {{}, {}, 120});
  ASSERT_EQ(glbsp.status, 0) << glbsp.out << glbsp.err;
  const Source withGl(*directory_ / "gl.wad");
  const std::optional<ParsedLevel> level = LastLevel(withGl.parsed, "MAP01");
  ASSERT_TRUE(level && level->glNodes) << "glbsp wrote no GL nodes";
  const ProgramResult result = RunProgram({BuildTool(), "-o", "moved.wad", "E2M4=gl.wad:MAP01"},
                                          {directory_->Path(), {}, 60});
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string moved = ReadFile(*directory_ / "moved.wad");
  EXPECT_EQ(PackDifference(moved, {{"E2M4", &withGl.bytes, &withGl.parsed, "MAP01"}}), "");
  const ParsedWad out = ParseWad(moved);
  const auto gl = std::find_if(out.entries.begin(), out.entries.end(),
                               [](const ParsedEntry& e) { return e.Name() == "GL_E2M4"; });
  ASSERT_NE(gl, out.entries.end());
  EXPECT_GT(gl->size, 0);  // glbsp's own data in its marker, kept
  const ProgramResult list =
      RunProgram({BuildTool(), "--list", "moved.wad"}, {directory_->Path(), {}, 60});
  EXPECT_NE(list.out.find("E2M4  Doom "), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("GL nodes"), std::string::npos) << list.out;
}

}  // namespace
}  // namespace cairnmill

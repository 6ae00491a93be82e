// What a build may write over: never one of its inputs, whatever the spelling, nor its own
// output with its make rule, nor a file that is not a WAD unless --force says so. Each
// refusal comes before anything is written, and every file stays as it was.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "support/run_program.h"
#include "support/table_cases.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

class ClobberTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Folder("sub");
    WriteFile(dir / "src.wad", WadBytes(Level("E1M1", "a")));
    WriteFile(dir / "game.wad", WadBytes(Level("E1M2", "g"), "IWAD"));
    WriteFile(dir / "me.slots", "output = me.slots\nE1M1=src.wad\n");
    WriteFile(dir / "sub/pack.txt", "output = ../victim.rc\nE1M1=../src.wad\n");
    WriteFile(dir / "victim.rc", "set -o vi\n");
    WriteFile(dir / "old.wad", WadBytes(Level("E1M3", "old")));
    WriteFile(dir / "old.d", "old.wad: src.wad\n");
  }

  ProgramResult Tool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), BuildTool());
    return RunProgram(arguments, ProgramOptions{dir.Path(), {}, 30});
  }

  std::map<std::string, std::string> Everything() {
    std::map<std::string, std::string> files;
    for (const char* name :
         {"src.wad", "game.wad", "me.slots", "sub/pack.txt", "victim.rc", "old.wad", "old.d"})
      files[name] = ReadFile(dir / name);
    return files;
  }

  TempFolder dir;
};

TEST_F(ClobberTest, NoOutputReplacesAnInputOrAForeignFile) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } cases[] = {
      {"the slot file as its own output",
       {"@me.slots"},
       2,
       "me.slots: the output may not replace the slot file me.slots"},
      {"a source as the make rule",
       {"-o", "new.wad", "E1M1=src.wad", "-M", "src.wad"},
       2,
       "src.wad: the make rule may not replace the source src.wad"},
      {"a source spelled otherwise as the output",
       {"-o", "./sub/../src.wad", "E1M1=src.wad"},
       2,
       "./sub/../src.wad: the output may not replace the source src.wad"},
      {"the make rule as the output",
       {"-o", "old.wad", "-M", "./old.wad", "E1M1=src.wad"},
       2,
       "./old.wad: the make rule may not replace the output old.wad"},
      {"a new output as its own make rule",
       {"-o", "o3.wad", "-M", "o3.wad", "E1M1=src.wad"},
       2,
       "o3.wad: the make rule may not replace the output o3.wad"},
      {"the IWAD as the output",
       {"-o", "game.wad", "--with-resources", "--iwad", "./game.wad", "E1M1=src.wad"},
       2,
       "game.wad: the output may not replace the IWAD ./game.wad"},
      {"a dry run says so too",
       {"--dry-run", "@me.slots"},
       2,
       "me.slots: the output may not replace the slot file me.slots"},
      {"a slot file's output over a text file",
       {"@sub/pack.txt"},
       1,
       "sub/../victim.rc: is not a WAD; it is not replaced (--force replaces it)"},
      {"a make rule over a text file",
       {"-o", "new.wad", "-M", "victim.rc", "E1M1=src.wad"},
       1,
       "victim.rc: is not a make rule; it is not replaced (--force replaces it)"},
      {"a make rule over a WAD",
       {"-o", "new.wad", "-M", "old.wad", "E1M1=src.wad"},
       1,
       "old.wad: is not a make rule; it is not replaced (--force replaces it)"},
  };
  const std::map<std::string, std::string> before = Everything();
  ForEachCase(cases, [&](const auto& c) {
    const ProgramResult result = Tool(c.arguments);
    EXPECT_EQ(result.status, c.status) << result.err;
    EXPECT_EQ(result.err, "cairnmill-build: " + std::string(c.message) + "\n");
    EXPECT_TRUE(result.out.empty());
    EXPECT_EQ(Everything(), before);
    EXPECT_FALSE(std::filesystem::exists(dir / "new.wad"));
    EXPECT_FALSE(std::filesystem::exists(dir / "o3.wad"));
  });
}

// A folder mounted in a second place: a new output and its make rule, one spelled through
// the mount and one not, are one file, and neither is written.
TEST_F(ClobberTest, ANewOutputAndItsMakeRuleThroughABindMountAreOneFile) {
  dir.Folder("bind");
  const std::string mounted = dir / "bind";
  if (mount((dir / "sub").c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
  } unmount{mounted};
  const ProgramResult result = Tool({"-o", "bind/new.wad", "-M", "sub/new.wad", "E1M1=src.wad"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(
      result.err,
      "cairnmill-build: sub/new.wad: the make rule may not replace the output bind/new.wad\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "sub/new.wad"));
}

// --force replaces what is not a WAD; an earlier PWAD and its rule are replaced as ever.
TEST_F(ClobberTest, ForceReplacesAForeignFileAndAnEarlierPackNeedsNothing) {
  const ProgramResult forced = Tool({"--force", "@sub/pack.txt"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(ReadFile(dir / "victim.rc"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
  const ProgramResult again = Tool({"-o", "old.wad", "-M", "old.d", "E1M1=src.wad"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(ReadFile(dir / "old.wad"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
  EXPECT_EQ(ReadFile(dir / "old.d"), "old.wad: src.wad\n\nsrc.wad:\n");
  WriteFile(dir / "empty.wad", "");
  EXPECT_EQ(Tool({"-o", "empty.wad", "E1M1=src.wad"}).status, 0);
}

// With --dos-names the output's 8.3 alias would come before a source's in a second run
// (LEVELS~1 the output, LEVELS~2 the source): the output is left out when names are found,
// so the same command builds the same pack every time.
TEST_F(ClobberTest, DosNamesFindTheSameFilesOnceTheOutputExists) {
  WriteFile(dir / "levelsone.wad", WadBytes(Level("E1M1", "one")));
  const std::vector<std::string> command = {"--dos-names", "-o", "levelsaaa.wad", "E1M1=LEVELS~1"};
  const ProgramResult first = Tool(command);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string built = ReadFile(dir / "levelsaaa.wad");
  EXPECT_EQ(built, ExpectedPwad(Copied("E1M1", Level("E1M1", "one"))));
  const ProgramResult second = Tool(command);
  ASSERT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(ReadFile(dir / "levelsaaa.wad"), built);
}

// One file under three spellings is opened once, so it cannot change between two opens.
TEST_F(ClobberTest, ASourceUnderSeveralSpellingsIsOpenedOnce) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed (Debian: strace)";
  const ProgramResult probe = RunProgram({strace, "-f", "-qq", "-o", "/dev/null", "/bin/true"});
  if (probe.status != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.err;
  WriteFile(dir / "two.wad", WadBytes(Concat({Level("E1M1", "a"), Level("E1M2", "b")})));
  const ProgramResult traced = RunProgram(
      {strace, "-f", "-qq", "-e", "trace=open,openat", "-o", dir / "opens.log", BuildTool(), "-o",
       "three.wad", "E1M1=two.wad", "E1M2=./two.wad:E1M2", "E1M3=" + (dir / "two.wad") + ":E1M1"},
      ProgramOptions{dir.Path(), {"ASAN_OPTIONS=detect_leaks=0"}, 60});
  ASSERT_EQ(traced.status, 0) << traced.err;
  const std::string log = ReadFile(dir / "opens.log");
  // Each open names the file in quotes: "two.wad", "./two.wad" or "/…/two.wad".
  int opens = 0;
  for (size_t at = log.find("two.wad\""); at != std::string::npos;
       at = log.find("two.wad\"", at + 1)) {
    if (at > 0 && (log[at - 1] == '"' || log[at - 1] == '/')) ++opens;
  }
  EXPECT_EQ(opens, 1) << log;
  EXPECT_EQ(ReadFile(dir / "three.wad"), ExpectedPwad(Join({Copied("E1M1", Level("E1M1", "a")),
                                                            Copied("E1M2", Level("E1M2", "b")),
                                                            Copied("E1M3", Level("E1M1", "a"))})));
}

}  // namespace
}  // namespace cairnmill

// A new output's name is checked against the names of its folder in other cases without a
// look at each of them: a folder of thousands of files is asked for the name's spellings
// in other cases, not read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

TEST(CaseTwinCliTest, AFolderOfManyFilesIsNotReadAndOnlyATwinIsLookedAt) {
  const std::string strace = "/usr/bin/strace";
  if (access(strace.c_str(), X_OK) != 0) GTEST_SKIP() << "strace is not installed (Debian: strace)";
  const ProgramResult probe = RunProgram({strace, "-f", "-qq", "-o", "/dev/null", "/bin/true"});
  if (probe.status != 0) GTEST_SKIP() << "strace cannot trace here: " << probe.err;
  const TempFolder dir;
  WriteFile(dir / "src.wad", WadBytes(Level("E1M1", "a")));
  for (int i = 0; i < 2000; ++i) dir.File("level" + std::to_string(i) + ".wad", "");
  dir.Folder("PACK.WAD");
  const ProgramResult traced = RunProgram(
      {strace, "-f", "-qq", "-e", "trace=stat,lstat,newfstatat,statx,getdents,getdents64", "-o",
       dir / "stats.log", BuildTool(), "-o", "pack.wad", "E1M1=src.wad"},
      ProgramOptions{dir.Path(), {"ASAN_OPTIONS=detect_leaks=0"}, 60});
  ASSERT_EQ(traced.status, 0) << traced.err;
  EXPECT_EQ(traced.err,
            "cairnmill-build: warning: PACK.WAD is left as it is; pack.wad is a new file\n");
  const std::string log = ReadFile(dir / "stats.log");
  EXPECT_EQ(log.find("\"level"), std::string::npos) << log.substr(0, 2000);
  EXPECT_EQ(log.find("getdents"), std::string::npos) << log.substr(0, 2000);
  EXPECT_EQ(ReadFile(dir / "pack.wad"), ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))));
}

}  // namespace
}  // namespace cairnmill

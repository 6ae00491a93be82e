// cairnmill-build at the edges: resource limits, outputs it must not replace, and a
// signal at any moment of the build. Each ends in a clear status and never in a lie.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/memory_limit.h"
#include "support/other_user.h"
#include "support/resource_fixture.h"
#include "support/run_program.h"
#include "support/wad_fixture.h"
#include "support/wad_reader.h"

namespace cairnmill {
namespace {

using namespace testing;

class BuildLimitsTest : public ::testing::Test {
 protected:
  BuildLimitsTest() {
    WriteFile(dir / "src.wad", WadBytes(Level("E1M1", "a")));
    WriteFile(dir / "out.wad", "PWAD, earlier");
  }

  ProgramResult Build(std::vector<std::string> argv, ProgramOptions options = {}) {
    options.directory = dir.Path();
    options.timeoutSeconds = 60;
    argv.insert(argv.begin(), BuildTool());
    return RunProgram(argv, options);
  }
  ProgramResult Build(ProgramOptions options = {}) {
    return Build({"-o", "out.wad", "E1M1=src.wad"}, std::move(options));
  }
  // The earlier output as it was and nothing else written.
  void ExpectNothingWritten(std::vector<std::string> names = {"out.wad", "src.wad"}) {
    EXPECT_EQ(ReadFile(dir / "out.wad"), "PWAD, earlier");
    EXPECT_EQ(dir.Names(), names);
  }

  TempFolder dir;
};

TEST_F(BuildLimitsTest, RunningOutOfMemoryExitsOneAndSaysSo) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  // From too little to start at all, up to enough: every limit gives a clear outcome. The
  // steps are fine where the program starts, since it needs little more than that.
  int outOfMemory = 0;
  bool started = false;
  for (rlim_t limit = rlim_t{1} << 20; limit <= (rlim_t{512} << 20);
       limit += started ? (64 << 10) : (1 << 20)) {
    SCOPED_TRACE(std::to_string(limit >> 10) + " KiB");
    WriteFile(dir / "out.wad", "PWAD, earlier");
    ProgramOptions options;
    options.limits = {{RLIMIT_AS, limit}};
    // Below the room the program needs to start at all (the loader, the C++ runtime's
    // own set-up), nothing of ours runs: a limit counts once --version works under it.
    if (Build({"--version"}, options).status != 0) continue;
    const ProgramResult result = Build(options);
    if (!started) {
      started = true;  // back a step, and on in fine ones
      limit -= (1 << 20) + (64 << 10);
      continue;
    }
    if (result.status == 0) break;
    EXPECT_EQ(result.status, 1) << result.err;
    EXPECT_NE(result.err.find("out of memory"), std::string::npos) << result.err;
    ExpectNothingWritten();
    ++outOfMemory;
  }
  EXPECT_GT(outOfMemory, 0);
  EXPECT_NE(ReadFile(dir / "out.wad"), "PWAD, earlier");  // and then enough to build
}

TEST_F(BuildLimitsTest, AFileSizeLimitIsAFailedWrite) {
  ProgramOptions options;
  options.limits = {{RLIMIT_FSIZE, 100}};
  const ProgramResult result = Build(options);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "cairnmill-build: out.wad: cannot write: File too large\n");
  ExpectNothingWritten();
}

TEST_F(BuildLimitsTest, AnOutputThisUserMayNotWriteIsRefused) {
  ASSERT_EQ(chmod((dir / "out.wad").c_str(), 0444), 0);
  std::vector<std::string> argv = {BuildTool(), "-o", "out.wad", "E1M1=src.wad"};
  if (CanActAsOtherUser()) {
    // Root may write anything: the folder and the file go to an ordinary user, who runs it.
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    for (const std::string& path : {dir.Path(), dir / "out.wad"}) {
      ASSERT_EQ(chown(path.c_str(), kOtherUser, kOtherUser), 0);
    }
    const std::string id = std::to_string(kOtherUser);
    argv.insert(argv.begin(),
                {"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups"});
  }
  const ProgramResult result = RunProgram(argv, ProgramOptions{dir.Path(), {}, 60});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "cairnmill-build: out.wad: cannot write: may not be written by this user\n");
  ExpectNothingWritten();
}

TEST_F(BuildLimitsTest, ALinkAnotherUserPutInASharedFolderIsNotFollowed) {
  if (!CanActAsOtherUser()) GTEST_SKIP() << "needs root to give a link to another user";
  ASSERT_EQ(chmod(dir.Path().c_str(), 01777), 0);
  ASSERT_EQ(symlink("out.wad", (dir / "planted.wad").c_str()), 0);
  ASSERT_EQ(lchown((dir / "planted.wad").c_str(), kOtherUser, kOtherUser), 0);
  const ProgramResult result = Build({"-o", "planted.wad", "E1M1=src.wad"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "cairnmill-build: planted.wad: cannot write: a link another user put in a shared "
            "folder is not followed\n");
  ExpectNothingWritten({"out.wad", "planted.wad", "src.wad"});
}

// A signal at any moment: either the build was done (status 0, the new file) or it was
// stopped (ended by the signal, the earlier file). Never the new file with a failure.
TEST_F(BuildLimitsTest, ASignalAtAnyMomentGivesAnHonestStatus) {
  constexpr size_t kLumpSize = size_t{16} << 20;  // time enough to hit the flush to disk
  WriteFile(dir / "big.wad",
            WadBytes({{"E1M1", ""}, {"THINGS", std::string(kLumpSize, 't')}, {"BLOCKMAP", "b"}}));
  const std::vector<std::string> argv = {"-o", "out.wad", "E1M1=big.wad"};
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(Build(argv).status, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  const std::string built = ReadFile(dir / "out.wad");
  int done = 0;
  int stopped = 0;
  for (int step = 0; step <= 16; ++step) {
    SCOPED_TRACE("signal at " + std::to_string(step) + "/16 of a build");
    WriteFile(dir / "out.wad", "PWAD, earlier");
    ProgramOptions options;
    options.whileRunning = [&](pid_t pid) {
      std::this_thread::sleep_for(whole * step / 16);
      kill(pid, SIGTERM);
    };
    const ProgramResult result = Build(argv, options);
    const std::string output = ReadFile(dir / "out.wad");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"big.wad", "out.wad", "src.wad"}));
    // Compared whole, not printed: the files are megabytes long.
    if (result.status == 0) {
      EXPECT_TRUE(output == built) << "success, but not the new file";
      ++done;
    } else {
      EXPECT_EQ(result.status, 128 + SIGTERM) << result.err;
      EXPECT_TRUE(output == "PWAD, earlier") << "a failure, but the output was replaced";
      ++stopped;
    }
  }
  EXPECT_GT(stopped, 0);
}

// Every reader of a level reads its lumps in blocks, as the build does: a level whose
// THINGS is 1 GiB (sparse, so the test costs no disk) is listed, checked and built with
// its resources under a limit of 256 MiB, where a lump held whole cannot fit.
TEST_F(BuildLimitsTest, ALevelOfAGibibyteOfThingsIsListedCheckedAndBuiltWithResources) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  constexpr int32_t kThings = 1073741820;  // a whole number of 10-byte things
  {
    std::ofstream huge(dir / "huge.wad", std::ios::binary);
    huge << HeaderBytes("PWAD", 2, 12 + kThings);
    huge.seekp(12 + int64_t{kThings});
    huge << EntryBytes(12, 0, "MAP01") << EntryBytes(12, kThings, "THINGS");
  }
  WriteFile(dir / "game.wad", WadBytes(Level("MAP01", "iwad"), "IWAD"));
  ProgramOptions options;
  options.limits = {{RLIMIT_AS, rlim_t{256} << 20}};
  const ProgramResult listed = Build({"--list", "huge.wad"}, options);
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("MAP01 Doom"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("1073741820 bytes"), std::string::npos) << listed.out;
  const ProgramResult checked = Build({"--check", "--iwad", "game.wad", "huge.wad"}, options);
  EXPECT_EQ(checked.status, 0) << checked.err;
  EXPECT_NE(checked.out.find("1 level checked against game.wad, 0 lacking"), std::string::npos)
      << checked.out;
  const ProgramResult built = Build(
      {"-o", "pack.wad", "--with-resources", "--iwad", "game.wad", "MAP01=huge.wad"}, options);
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(std::filesystem::file_size(dir / "pack.wad"), uintmax_t{12 + kThings + 2 * 16});
  std::filesystem::remove(dir / "pack.wad");
}

// A renamed clash rewrites a level's map lump as the build writes it, a block at a time:
// a level whose TEXTMAP is 256 MiB, or whose SECTORS is 512 MiB (sparse, their middles
// blanks and empty records), is checked after its renames, told in the dry run and built
// with them under a limit of 256 MiB, the rewritten lump exact at both ends.
TEST_F(BuildLimitsTest, ALevelOfHundredsOfMebibytesIsRewrittenWithItsRenamesInBlocks) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  const auto flats = [](char colour) {
    return std::vector<TestLump>{{"F_START", ""}, {"MYFLAT", FlatLump(colour)}, {"F_END", ""}};
  };
  WriteFile(dir / "first.wad",
            WadBytes(Concat({DoomLevel("MAP01", {}, {{"MYFLAT", "MYFLAT"}}), flats('a')})));
  WriteFile(dir / "game.wad", WadBytes(Level("MAP01", "iwad"), "IWAD"));
  const struct {
    std::string lump;
    int32_t size;
    std::string head, tail;  // of the source's lump, the rest zero bytes
    std::string renamedHead, renamedTail;
  } cases[] = {
      {"TEXTMAP", int32_t{256} << 20,
       "namespace = \"doom\";\nsector { texturefloor = \"MYFLAT\"; textureceiling = \"MYFLAT\"; "
       "}\n",
       "\nsector { texturefloor = \"MYFLAT\"; }\n",
       "namespace = \"doom\";\nsector { texturefloor = \"MYFLAT01\"; textureceiling = "
       "\"MYFLAT01\"; }\n",
       "\nsector { texturefloor = \"MYFLAT01\"; }\n"},
      {"SECTORS", (int32_t{512} << 20) / 26 * 26, SectorsLump({{"MYFLAT", "MYFLAT"}}),
       SectorsLump({{"MYFLAT", ""}}), SectorsLump({{"MYFLAT01", "MYFLAT01"}}),
       SectorsLump({{"MYFLAT01", ""}})},
  };
  ProgramOptions options;
  options.limits = {{RLIMIT_AS, rlim_t{256} << 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lump);
    const std::string flat = FlatLump('b');
    const bool text = c.lump == "TEXTMAP";
    {
      std::ofstream huge(dir / "huge.wad", std::ios::binary);
      const int64_t end = 12 + int64_t{c.size};
      const int32_t count = text ? 6 : 5;
      huge << HeaderBytes("PWAD", count, static_cast<int32_t>(end + 4096)) << c.head;
      huge.seekp(end - static_cast<int64_t>(c.tail.size()));
      huge << c.tail << flat << EntryBytes(12, 0, "MAP01") << EntryBytes(12, c.size, c.lump);
      if (text) huge << EntryBytes(static_cast<int32_t>(end), 0, "ENDMAP");
      huge << EntryBytes(static_cast<int32_t>(end), 0, "F_START")
           << EntryBytes(static_cast<int32_t>(end), 4096, "MYFLAT")
           << EntryBytes(static_cast<int32_t>(end + 4096), 0, "F_END");
    }
    const std::vector<std::string> pack = {
        "--with-resources", "--rename-clashes", "--strict",
        "--iwad",           "game.wad",         "-o",
        "pack.wad",         "MAP01=first.wad",  "MAP02=huge.wad:MAP01"};
    const int64_t renamedSize =
        c.size + static_cast<int64_t>(c.renamedHead.size() + c.renamedTail.size() - c.head.size() -
                                      c.tail.size());
    std::vector<std::string> dry = pack;
    dry.insert(dry.begin(), "--dry-run");
    const ProgramResult told = Build(dry, options);
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_NE(
        told.out.find("  rewritten: " + c.lump + " (" + std::to_string(renamedSize) + " bytes)"),
        std::string::npos)
        << told.out;
    const ProgramResult built = Build(pack, options);
    ASSERT_EQ(built.status, 0) << built.err;
    // The pack's directory, and the ends of MAP02's rewritten lump, read where they lie.
    std::ifstream written(dir / "pack.wad", std::ios::binary);
    const auto readAt = [&](int64_t at, size_t length) {
      std::string bytes(length, '\0');
      written.seekg(at);
      written.read(bytes.data(), static_cast<std::streamsize>(length));
      return bytes;
    };
    const std::string header = readAt(0, 12);
    const int32_t entries = Int32At(header, 4);
    const std::string directory = readAt(Int32At(header, 8), 16 * static_cast<size_t>(entries));
    std::vector<std::pair<int32_t, int32_t>> rewritten;  // offset, size of each such lump
    bool renamedFlat = false;
    for (int32_t i = 0; i < entries; ++i) {
      const std::string entry = directory.substr(16 * static_cast<size_t>(i), 16);
      const std::string name = entry.substr(8, entry.find('\0', 8) - 8);
      if (name == c.lump) rewritten.emplace_back(Int32At(entry, 0), Int32At(entry, 4));
      renamedFlat = renamedFlat || name == "MYFLAT01";
    }
    EXPECT_TRUE(renamedFlat) << "the second source's flat is carried under its new name";
    ASSERT_EQ(rewritten.size(), text ? 1u : 2u);
    const auto [offset, size] = rewritten.back();
    EXPECT_EQ(size, renamedSize);
    EXPECT_EQ(readAt(offset, c.renamedHead.size()), c.renamedHead);
    EXPECT_EQ(
        readAt(offset + size - static_cast<int64_t>(c.renamedTail.size()), c.renamedTail.size()),
        c.renamedTail);
    written.close();
    std::filesystem::remove(dir / "pack.wad");
    std::filesystem::remove(dir / "huge.wad");
  }
}

}  // namespace
}  // namespace cairnmill

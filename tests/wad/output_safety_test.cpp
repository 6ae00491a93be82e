// What the output may replace and how a build ends at the edges: links in shared folders,
// files the user may not write, dangling links, an IWAD arriving during the build, a stop
// inside a large lump, and running out of memory.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/wad_files.h"
#include "support/memory_limit.h"
#include "support/other_user.h"
#include "support/wad_fixture.h"
#include "wad/pwad_writer.h"

namespace cairnmill {
namespace {

using namespace testing;

class OutputSafetyTest : public ::testing::Test {
 protected:
  OutputSafetyTest() { WriteFile(dir / "SRC.WAD", WadBytes(Level("E1M1", "a"))); }

  std::optional<WadFailure> Build(const std::string& outputPath, BuildObserver& observer) {
    const std::string source = dir / "SRC.WAD";
    const SlotRequests requests = [&](int e, int m) -> std::optional<LevelRequest> {
      if (e == 1 && m == 1) return LevelRequest{source, 1, 1};
      return std::nullopt;
    };
    return WritePwad(outputPath, requests, observer, directory);
  }
  std::optional<WadFailure> Build(const std::string& outputPath) {
    return Build(outputPath, recorder);
  }

  static std::string NewPwad() { return ExpectedPwad(Copied("E1M1", Level("E1M1", "a"))); }
  static bool IsLink(const std::string& path) {
    struct stat info {};
    // lstat looks at the link itself; stat would follow it, reporting the target's type or failing
    // on a dangling link. A path that does not exist counts as no link.
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
  }

  TempFolder dir;
  Recorder recorder;
  std::vector<WadDirectoryEntry> directory;
};

// The system's temporary folder is sticky and open to all: a link another user put
// there must not lead root's output onto a file of root's choosing.
TEST_F(OutputSafetyTest, LinksInASharedFolderAreFollowedOnlyForThisUserOrTheFolderOwner) {
  if (!CanActAsOtherUser()) GTEST_SKIP() << "needs root to give links to other users";
  constexpr uid_t kFolderOwner = 4321;
  const std::string shared = dir / "shared";
  ASSERT_EQ(mkdir(shared.c_str(), 0777), 0);
  ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
  ASSERT_EQ(chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
  const struct {
    const char* what;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {"this user's link", geteuid(), true},
      {"the folder owner's link", kFolderOwner, true},
      {"another user's link", kOtherUser, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string target = dir / ("target" + std::to_string(n) + ".wad");
    const std::string link = shared + "/out" + std::to_string(n++) + ".wad";
    WriteFile(target, "root's own file");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    const std::optional<WadFailure> outcome = Build(link);
    EXPECT_EQ(!outcome, c.followed) << outcome.value_or(WadFailure{}).reason;
    EXPECT_EQ(ReadFile(target), c.followed ? NewPwad() : "root's own file");
    EXPECT_TRUE(IsLink(link));
  }
  // Nor a dangling one, nor one reached through this user's own link.
  const std::string dangling = shared + "/dangling.wad";
  ASSERT_EQ(symlink((dir / "created.wad").c_str(), dangling.c_str()), 0);
  ASSERT_EQ(lchown(dangling.c_str(), kOtherUser, kOtherUser), 0);
  const std::string mine = shared + "/mine.wad";
  ASSERT_EQ(symlink(dangling.c_str(), mine.c_str()), 0);
  EXPECT_EQ(Build(dangling).value().kind, WadErrorKind::kCantWrite);
  EXPECT_EQ(Build(mine).value().kind, WadErrorKind::kCantWrite);
  EXPECT_FALSE(PathExists(dir / "created.wad"));
}

// Replacing by rename needs only the folder: the file's own permission must decide.
TEST_F(OutputSafetyTest, AnOutputThisUserMayNotWriteIsKept) {
  const std::string folder = dir / "mine";
  ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
  const bool asOther = CanActAsOtherUser();
  if (asOther) {
    ASSERT_EQ(chown(folder.c_str(), kOtherUser, kOtherUser), 0);
  }
  for (const mode_t mode : {0444, 0644}) {
    SCOPED_TRACE(mode);
    const std::string output = folder + "/OUT.WAD";
    WriteFile(output, "earlier");
    ASSERT_EQ(chmod(output.c_str(), mode), 0);
    if (asOther) {
      ASSERT_EQ(chown(output.c_str(), kOtherUser, kOtherUser), 0);
    }
    // 0 when written, else 1 + the failure's kind (an exit status from the other user).
    const auto build = [&] {
      const std::optional<WadFailure> failure = Build(output);
      return failure ? 1 + static_cast<int>(failure->kind) : 0;
    };
    const int error = asOther ? RunAsOtherUser(build) : build();
    const bool writable = mode == 0644;
    EXPECT_EQ(error, writable ? 0 : 1 + static_cast<int>(WadErrorKind::kCantWrite));
    EXPECT_EQ(ReadFile(output), writable ? NewPwad() : "earlier");
    EXPECT_EQ(FolderNames(folder), std::vector<std::string>{"OUT.WAD"});
  }
}

// As a shell's redirect would: the link stays, and the file it names is created.
TEST_F(OutputSafetyTest, ADanglingLinkIsWrittenThrough) {
  ASSERT_EQ(mkdir((dir / "made").c_str(), 0755), 0);
  const struct {
    const char* what;
    std::string target;
    std::string created;
  } cases[] = {
      {"relative", "made/NEW.WAD", dir / "made/NEW.WAD"},
      {"absolute", dir / "made/ABS.WAD", dir / "made/ABS.WAD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string link = dir / (std::string(c.what) + ".wad");
    ASSERT_EQ(symlink(c.target.c_str(), link.c_str()), 0);
    const std::optional<WadFailure> outcome = Build(link);
    ASSERT_EQ(outcome, std::nullopt) << outcome->reason;
    EXPECT_TRUE(IsLink(link));
    EXPECT_EQ(ReadFile(c.created), NewPwad());
  }
  EXPECT_EQ(FolderNames(dir / "made"), (std::vector<std::string>{"ABS.WAD", "NEW.WAD"}));
}

TEST_F(OutputSafetyTest, AnIwadThatArrivesDuringTheBuildIsNotReplaced) {
  const std::string iwad = WadBytes(Level("E1M1", "game"), "IWAD");
  struct IwadCopier : Recorder {
    std::function<void()> copy;
    void EntryExamined(const LumpName& name) override {
      if (copy) std::exchange(copy, nullptr)();
      Recorder::EntryExamined(name);
    }
  } copier;
  copier.copy = [&] { WriteFile(dir / "OUT.WAD", iwad); };
  EXPECT_EQ(Build(dir / "OUT.WAD", copier).value().kind, WadErrorKind::kCantWrite);
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), iwad);
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
}

// A lump of many copy blocks: a stop must not wait for the whole lump.
TEST_F(OutputSafetyTest, AStopIsSeenBetweenTheCopyBlocksOfALargeLump) {
  constexpr size_t kLumpSize = size_t{4} << 20;  // 16 of the writer's blocks
  WriteFile(dir / "BIG.WAD",
            WadBytes({{"E1M1", ""}, {"THINGS", std::string(kLumpSize, 't')}, {"BLOCKMAP", "b"}}));
  WriteFile(dir / "OUT.WAD", "earlier");
  struct Stopper : BuildObserver {
    int asked = 0;
    int stopAt = 0;  // 0: never
    bool StopRequested() override { return ++asked == stopAt; }
  };
  const SlotRequests requests = [&](int e, int m) -> std::optional<LevelRequest> {
    if (e == 1 && m == 1) return LevelRequest{dir / "BIG.WAD", 1, 1};
    return std::nullopt;
  };
  Stopper counting;
  ASSERT_EQ(WritePwad(dir / "OUT.WAD", requests, counting, directory), std::nullopt);
  EXPECT_GE(counting.asked, 16);

  WriteFile(dir / "OUT.WAD", "earlier");
  Stopper stopper;
  stopper.stopAt = 8;
  EXPECT_EQ(WritePwad(dir / "OUT.WAD", requests, stopper, directory).value().kind,
            WadErrorKind::kInterrupted);
  EXPECT_EQ(stopper.asked, 8);
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), "earlier");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"BIG.WAD", "OUT.WAD", "SRC.WAD"}));
}

TEST_F(OutputSafetyTest, RunningOutOfMemoryIsAFailedBuild) {
  if (!kAddressLimitsWork) GTEST_SKIP() << "address space limits do not work with ASan";
  WriteFile(dir / "OUT.WAD", "earlier");
  const auto buildShort = [&] {
    if (!LeaveOnlySpareMemory(64 << 10)) return 2;
    return Build(dir / "OUT.WAD").value().kind == WadErrorKind::kOutOfMemory ? 0 : 1;
  };
  EXPECT_EXIT(std::_Exit(buildShort()), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), "earlier");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
}

}  // namespace
}  // namespace cairnmill

// Broken sources against the error each gives; an earlier output must survive them all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include "support/temp_folder.h"
#include "support/wad_fixture.h"
#include "wad/pwad_writer.h"
#include "wad/source_wad.h"

namespace cairnmill {
namespace {

using namespace testing;

std::optional<LevelRequest> E1M1From(const std::string& path, int e, int m) {
  if (e == 1 && m == 1) return LevelRequest{path, 1, 1};
  return std::nullopt;
}

// A good level for the damaged ones to be compared with: marker, two lumps.
std::string GoodWad() {
  return WadBytes(Level("E1M1", "a", {"THINGS", "BLOCKMAP"}));
}

// The good WAD with one 32-bit field replaced.
std::string Patched(size_t offset, int32_t value) {
  std::string wad = GoodWad();
  wad.replace(offset, 4, Int32Bytes(value));
  return wad;
}

// Offsets into GoodWad(): header fields, then the directory at its end.
constexpr size_t kCount = 4;
constexpr size_t kDirectoryOffset = 8;
size_t EntryField(int entry, int field) {
  return GoodWad().size() - 16 * (3 - entry) + 4 * field;
}

TEST(DamagedSource, EachGivesItsErrorAndLeavesTheEarlierOutput) {
  const std::string good = GoodWad();
  const int32_t size = static_cast<int32_t>(good.size());
  const struct {
    const char* what;
    std::string bytes;
    std::optional<WadErrorKind> error;  // nothing: not damage, the build succeeds
  } cases[] = {
      {"empty file", "", WadErrorKind::kNotAWad},
      {"three bytes", "PWA", WadErrorKind::kNotAWad},
      {"truncated header", good.substr(0, 8), WadErrorKind::kDamaged},
      {"truncated directory", good.substr(0, good.size() - 20), WadErrorKind::kDamaged},
      {"negative count", Patched(kCount, -1), WadErrorKind::kDamaged},
      {"negative directory offset", Patched(kDirectoryOffset, -16), WadErrorKind::kDamaged},
      {"directory past the end", Patched(kDirectoryOffset, size), WadErrorKind::kDamaged},
      {"count far larger than the file", Patched(kCount, 0x7FFFFFFF), WadErrorKind::kDamaged},
      {"copied lump past the end", Patched(EntryField(1, 1), size), WadErrorKind::kDamaged},
      {"copied lump with negative size", Patched(EntryField(2, 1), -1), WadErrorKind::kDamaged},
      {"copied lump with negative offset", Patched(EntryField(1, 0), -4), WadErrorKind::kDamaged},
      {"lump offset near 2^31", Patched(EntryField(1, 0), 0x7FFFFFF0), WadErrorKind::kDamaged},
      // A marker's data is copied with its level, so it is checked like any lump.
      {"marker data past the end", Patched(EntryField(0, 1), 1 << 30), WadErrorKind::kDamaged},
      // Not damage: only copied lumps are checked.
      {"empty lump with a wild offset",
       [&] {
         std::string wad = Patched(EntryField(1, 1), 0);
         return wad.replace(EntryField(1, 0), 4, Int32Bytes(-99));
       }(),
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder dir;
    WriteFile(dir / "OUT.WAD", "earlier output");
    WriteFile(dir / "SRC.WAD", c.bytes);
    Recorder recorder;
    std::vector<WadDirectoryEntry> directory;
    const std::optional<WadFailure> outcome =
        WritePwad(dir / "OUT.WAD", std::bind_front(E1M1From, dir / "SRC.WAD"), recorder, directory);
    ASSERT_EQ(outcome.has_value(), c.error.has_value());
    if (!c.error) continue;
    EXPECT_EQ(outcome->kind, *c.error) << outcome->reason;
    EXPECT_EQ(outcome->file, dir / "SRC.WAD");
    EXPECT_FALSE(outcome->reason.empty());
    EXPECT_EQ(ReadFile(dir / "OUT.WAD"), "earlier output");
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
  }
}

TEST(DamagedSource, FullDiskGivesCantWriteAndLeavesNothing) {
  TempFolder dir;
  const std::vector<TestLump> level{
      {"E1M1", ""}, {"THINGS", std::string(64 * 1024, 't')}, {"BLOCKMAP", "b"}};
  WriteFile(dir / "SRC.WAD", WadBytes(level));
  WriteFile(dir / "OUT.WAD", "earlier output");
  // A file size limit makes the writes fail as a full disk would (EFBIG, not ENOSPC).
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction previous {};
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  Recorder recorder;
  std::vector<WadDirectoryEntry> directory;
  const std::optional<WadFailure> outcome =
      WritePwad(dir / "OUT.WAD", std::bind_front(E1M1From, dir / "SRC.WAD"), recorder, directory);
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome->kind, WadErrorKind::kCantWrite);
  EXPECT_EQ(outcome->file, dir / "OUT.WAD");
  EXPECT_EQ(ReadFile(dir / "OUT.WAD"), "earlier output");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"OUT.WAD", "SRC.WAD"}));
}

}  // namespace
}  // namespace cairnmill

namespace cairnmill {
namespace {

// A lump read whole fails as one: damaged where it lies outside the file or where the
// file has been cut short since it was opened, never a shorter lump read as if whole.
TEST(DamagedSource, ALumpReadWholeIsDamagedWhenTheFileNoLongerHoldsIt) {
  const testing::TempFolder folder;
  const std::string path = folder.File(
      "info.wad", testing::WadBytes({{"UMAPINFO", std::string(100, 'u')}, {"DEHACKED", "d"}}));
  SourceWad source(path);
  const WadDirectoryEntry umapinfo = source.NextEntry();
  const WadDirectoryEntry dehacked = source.NextEntry();
  EXPECT_EQ(source.ReadLump(umapinfo), std::vector<uint8_t>(100, 'u'));
  std::filesystem::resize_file(path, 60);
  for (const WadDirectoryEntry& entry : {umapinfo, dehacked}) {
    try {
      source.ReadLump(entry);
      ADD_FAILURE() << PrintableName(entry.lumpName);
    } catch (const WadError& error) {
      EXPECT_EQ(error.Kind(), WadErrorKind::kDamaged);
      EXPECT_EQ(error.File(), path);
    }
  }
}

}  // namespace
}  // namespace cairnmill

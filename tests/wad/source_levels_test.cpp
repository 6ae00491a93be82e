// A source's lumps picked by name: those of a level, and those outside the levels read
// whole.
#include "wad/source_levels.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "support/temp_folder.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

std::vector<TestLump> Lumps() {
  return Concat(
      {{{"PLAYPAL", "first palette"}},
       Level("E1M1", "a", {"THINGS", "LINEDEFS", "BLOCKMAP"}),
       {{"UMAPINFO", "map E1M1 { }"}, {"PLAYPAL", "last palette"}, {"WILV00", "picture"}}});
}

std::optional<std::string> Text(const std::optional<std::vector<uint8_t>>& bytes) {
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

TEST(SourceLevels, ALumpOutsideTheLevelsIsReadWholeByItsName) {
  const TempFolder dir;
  const std::string path = dir.File("pack.wad", WadBytes(Lumps()));
  const struct {
    const char* name;
    bool keepDirectory;
    std::optional<std::string> bytes;
  } cases[] = {
      {"UMAPINFO", false, "map E1M1 { }"},
      {"umapinfo", false, "map E1M1 { }"},  // names compared as the engines compare them
      {"WILV00", false, "picture"},
      // Any other lump only where the directory is kept, and then its last copy.
      {"PLAYPAL", false, std::nullopt},
      {"PLAYPAL", true, "last palette"},
      {"COLORMAP", true, std::nullopt},
  };
  for (const auto& c : cases) {
    ScanProgress quiet;
    const SourceLevels source(path, quiet, c.keepDirectory);
    EXPECT_EQ(Text(source.ReadLastLump(c.name)), c.bytes) << c.name << " " << c.keepDirectory;
  }
}

// A lump that reaches past the end of its file fails the one way every whole read does,
// naming the source.
TEST(SourceLevels, ALumpPastTheEndOfItsFileIsDamage) {
  const TempFolder dir;
  std::string bytes = WadBytes(Lumps());
  const size_t umapinfoSize = bytes.size() - 3 * 16 + 4;  // its entry's size field
  bytes.replace(umapinfoSize, 4, Int32Bytes(static_cast<int32_t>(bytes.size())));
  const std::string path = dir.File("pack.wad", bytes);
  ScanProgress quiet;
  const SourceLevels source(path, quiet);
  try {
    source.ReadLastLump("UMAPINFO");
    FAIL() << "read a lump past the end";
  } catch (const WadError& error) {
    EXPECT_EQ(error.Kind(), WadErrorKind::kDamaged);
    EXPECT_EQ(error.File(), path);
  }
}

// A source cut short after it was opened (another program rewrote it): what is read of
// it then fails as damage too, naming it, never as a short read.
TEST(SourceLevels, ALumpOfASourceCutShortSinceItWasOpenedIsDamage) {
  const TempFolder dir;
  const std::string path = dir.File("pack.wad", WadBytes(Lumps()));
  ScanProgress quiet;
  const SourceLevels source(path, quiet);
  std::filesystem::resize_file(path, 12);
  const auto expectDamage = [&path](const auto& read, const char* what) {
    try {
      read();
      ADD_FAILURE() << what << ": read from a file cut short";
    } catch (const WadError& error) {
      EXPECT_EQ(error.Kind(), WadErrorKind::kDamaged) << what;
      EXPECT_EQ(error.File(), path) << what;
    }
  };
  expectDamage([&] { source.ReadLastLump("UMAPINFO"); }, "whole");
  const WadDirectoryEntry& umapinfo = *source.LastOutsideLevels("UMAPINFO");
  expectDamage(
      [&] {
        source.Source().ReadLumpInBlocks(umapinfo, [](std::span<const uint8_t>) { return true; });
      },
      "in blocks");
  std::array<uint8_t, 3> part{};
  expectDamage([&] { source.Source().ReadLumpPart(umapinfo, 2, part); }, "a part");
}

TEST(SourceLevels, ALevelsLumpIsFoundByItsName) {
  const TempFolder dir;
  ScanProgress quiet;
  const SourceLevels source(dir.File("pack.wad", WadBytes(Lumps())), quiet);
  const SourceLevel* level = source.Last(*MapName::Parse("E1M1"));
  ASSERT_NE(level, nullptr);
  const WadDirectoryEntry* things = level->Lump("Things");
  ASSERT_NE(things, nullptr);
  EXPECT_EQ(PrintableName(things->lumpName), "THINGS");
  EXPECT_EQ(things->lumpSize, static_cast<int32_t>(Lumps()[2].data.size()));
  EXPECT_EQ(level->Lump("E1M1"), &level->lumps.front().entry);
  EXPECT_EQ(level->Lump("SECTORS"), nullptr);
  EXPECT_EQ(level->Lump("UMAPINFO"), nullptr);
}

}  // namespace
}  // namespace cairnmill

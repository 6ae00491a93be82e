// The plan of a build without the build: the same levels and sizes the writer writes, and
// the same failures, with nothing written.
#include "wad/build_preview.h"

#include <gtest/gtest.h>

#include <map>

#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

using namespace testing;

// Targets come out in the map's key order, not in the order written at the call, so a test that
// indexes the levels relies on MapName's ordering. The lambda keeps its own copy of the requests,
// because a caller may pass a temporary that is gone before the plan is used. Asking for a target
// outside the map throws std::out_of_range.
BuildPlan PlanOf(const std::map<MapName, LevelRequest>& requests) {
  BuildPlan plan;
  for (const auto& [target, request] : requests) plan.targets.push_back(target);
  plan.requests = [requests](const MapName& target) { return requests.at(target); };
  plan.missingLevelFails = true;
  return plan;
}

// The parse result is dereferenced unchecked, so the text must be a valid map name.
MapName Map(std::string_view text) {
  return *MapName::Parse(text);
}

TEST(BuildPreviewTest, TellsWhatTheWriterWritesWithoutWriting) {
  TempFolder dir;
  // BEHAVIOR makes this level Hexen and GL_MAP02 gives it GL nodes; the four names listed are the
  // lumpCount expected below, which leaves the marker out.
  const auto hexen = Level("MAP02", "h", {"THINGS", "BEHAVIOR", "GL_MAP02", "GL_VERT"});
  WriteFile(dir / "a.wad", WadBytes(Concat({Level("E1M1", "a"), hexen, Level("E1M1", "b")})));
  BuildPlan plan = PlanOf(
      {{Map("E1M1"), {dir / "a.wad", Map("E1M1")}}, {Map("MAP30"), {dir / "a.wad", Map("MAP02")}}});
  plan.extraLumps.push_back(ExtraLump{MakeLumpName("UMAPINFO"), {'x', 'y', 'z'}});

  BuildPreview preview;
  ScanProgress quiet;
  ASSERT_EQ(PreviewPwad(plan, quiet, preview), std::nullopt);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"a.wad"});
  ASSERT_EQ(preview.levels.size(), 2u);
  EXPECT_EQ(preview.levels[0].target, Map("E1M1"));
  EXPECT_EQ(preview.levels[0].copies, 2);
  EXPECT_EQ(preview.levels[1].format, LevelFormat::kHexen);
  EXPECT_TRUE(preview.levels[1].glNodes);
  EXPECT_EQ(preview.levels[1].lumpCount, 4);
  ASSERT_EQ(preview.extraLumps.size(), 1u);
  EXPECT_EQ(preview.extraLumps[0].size, 3);

  Recorder recorder;
  std::vector<WadDirectoryEntry> directory;
  // The same plan is now built for real, so a change to what the writer lays out that the preview
  // does not follow fails in the two comparisons below.
  ASSERT_EQ(WritePwad(dir / "out.wad", plan, recorder, directory), std::nullopt);
  const std::string written = ReadFile(dir / "out.wad");
  EXPECT_EQ(preview.outputSize, static_cast<int64_t>(written.size()));
  EXPECT_EQ(preview.entryCount, static_cast<int64_t>(directory.size()) - 1);
}

TEST(BuildPreviewTest, FailsAsTheBuildWould) {
  TempFolder dir;
  WriteFile(dir / "a.wad", WadBytes(Level("E1M1", "a")));
  WriteFile(dir / "text.wad", "hello");
  const struct {
    const char* what;
    LevelRequest request;
    WadErrorKind kind;
  } cases[] = {
      {"a missing source", {dir / "none.wad", Map("E1M1")}, WadErrorKind::kCantRead},
      {"not a WAD", {dir / "text.wad", Map("E1M1")}, WadErrorKind::kNotAWad},
      {"a missing level", {dir / "a.wad", Map("E1M2")}, WadErrorKind::kLevelMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BuildPreview preview;
    ScanProgress quiet;
    const std::optional<WadFailure> outcome =
        PreviewPwad(PlanOf({{Map("E1M1"), c.request}}), quiet, preview);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->kind, c.kind);
    // The failure must name the source asked for, even when no such file exists.
    EXPECT_EQ(outcome->file, c.request.path);
  }
}

}  // namespace
}  // namespace cairnmill

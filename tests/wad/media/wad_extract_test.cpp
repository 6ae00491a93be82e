// An extract that runs out of memory or is asked to stop at any lump unwinds: what it
// wrote is taken back, the folder is as it was found, and the failure reaches the caller.
#include "wad/media/wad_extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "support/table_cases.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"
#include "wad/wad_error.h"

namespace cairnmill::media {
namespace {

using namespace testing;

// Fails at the lump numbered `at`: out of memory, or by asking to stop.
class FailingWatcher : public ExtractWatcher, public WorkProgress {
 public:
  FailingWatcher(size_t at, bool stop) : at_(at), stop_(stop) {}
  void Reached(size_t done, size_t, std::string_view) override {
    if (!stop_ && done == at_) throw std::bad_alloc();
    done_ = done + 1;
  }
  bool StopWanted() override { return stop_ && done_ == at_; }
  void TakenBack(const std::vector<std::string>& stayed) override {
    takenBack = true;
    this->stayed = stayed;
  }
  bool takenBack = false;
  std::vector<std::string> stayed;

 private:
  size_t at_;
  bool stop_;
  size_t done_ = 0;
};

TEST(WadExtract, RunningOutOfMemoryOrStoppingAtAnyLumpLeavesTheFolderAsFound) {
  const TempFolder dir;
  WriteFile(dir / "small.wad", WadBytes(Concat({Level("MAP01", "one"),
                                                Level("MAP02", "two"),
                                                {{"F_START", ""},
                                                 {"FLAT1", std::string(4096, '\x05')},
                                                 {"F_END", ""},
                                                 {"DEMO1", "demo"}}})));
  const Palette palette = Palette::Freedoom();
  for (const bool stop : {false, true}) {
    for (size_t at = 0; at < 6; ++at) {
      SCOPED_TRACE((stop ? "stopped at " : "out of memory at ") + std::to_string(at));
      for (const bool given : {false, true}) {
        const std::string folder = dir / (given ? "given" : "made");
        if (given) std::filesystem::create_directory(folder);
        FailingWatcher watcher(at, stop);
        if (stop) {
          EXPECT_THROW(
              ExtractWad(dir / "small.wad", folder, "out", palette, palette, watcher, watcher),
              WadError);
        } else {
          EXPECT_THROW(
              ExtractWad(dir / "small.wad", folder, "out", palette, palette, watcher, watcher),
              std::bad_alloc);
        }
        EXPECT_TRUE(watcher.takenBack);
        EXPECT_TRUE(watcher.stayed.empty());
        EXPECT_EQ(std::filesystem::exists(folder), given);
        if (given) {
          EXPECT_TRUE(FolderNames(folder).empty());
        }
      }
    }
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"given", "small.wad"}));
}

}  // namespace
}  // namespace cairnmill::media

#include "platform/case_twin.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "support/current_directory_guard.h"
#include "support/table_cases.h"
#include "support/temp_folder.h"

namespace cairnmill {
namespace {

using testing::ForEachCase;
using testing::TempFolder;

// An entry to make: "f:NAME" a file, "d:NAME" a folder, "l:NAME>TARGET" a link, "p:NAME" a
// named pipe.
void Make(const TempFolder& folder, const std::string& entry) {
  const std::string name = entry.substr(2, entry.find('>') - 2);
  switch (entry[0]) {
    case 'f':
      folder.File(name);
      break;
    case 'd':
      folder.Folder(name);
      break;
    case 'l':
      ASSERT_EQ(symlink(entry.substr(entry.find('>') + 1).c_str(), (folder / name).c_str()), 0);
      break;
    case 'p':
      ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
      break;
  }
}

TEST(CaseTwinTest, FindsAnEntryThatDiffersOnlyInCase) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string name;
    std::optional<std::string> twin;
  };
  const Case cases[] = {
      {"no entry of that name", {"f:other.wad", "f:pack.wa"}, "pack.wad", std::nullopt},
      {"a file in upper case", {"f:a.wad", "f:PACK.WAD", "f:z.wad"}, "pack.wad", "PACK.WAD"},
      {"a file in mixed case", {"f:Pack.Wad"}, "PACK.wad", "Pack.Wad"},
      {"a folder is a twin too", {"d:PACK.WAD"}, "pack.wad", "PACK.WAD"},
      {"a link counts as what it names", {"f:real", "l:PACK.WAD>real"}, "pack.wad", "PACK.WAD"},
      {"a dangling link names nothing", {"l:PACK.WAD>gone"}, "pack.wad", std::nullopt},
      {"a named pipe is no file", {"p:PACK.WAD"}, "pack.wad", std::nullopt},
      {"a hidden name is not listed", {"f:.PACK"}, ".pack", std::nullopt},
      {"of two twins the first in byte order",
       {"f:pack.WAD", "f:PACK.wad", "f:Pack.wad"},
       "pack.wad",
       "PACK.wad"},
      {"letters beyond ASCII are not folded", {"f:\xc3\x89.WAD"}, "\xc3\xa9.wad", std::nullopt},
      {"a longer name is another name", {"f:PACK.WAD2"}, "pack.wad", std::nullopt},
  };
  ForEachCase(cases, [](const Case& c) {
    const TempFolder folder;
    for (const std::string& entry : c.entries) Make(folder, entry);
    EXPECT_EQ(CaseTwinIn(folder.Path(), c.name), c.twin);
  });
}

TEST(CaseTwinTest, ReadsTheWorkingDirectoryForAnEmptyFolderAndNothingForAMissingOne) {
  const TempFolder folder;
  folder.File("PACK.WAD");
  std::optional<std::string> here;
  {
    const testing::CurrentDirectoryGuard inFolder(folder.Path());
    here = CaseTwinIn("", "pack.wad");
  }
  EXPECT_EQ(here, "PACK.WAD");
  EXPECT_EQ(CaseTwinIn(folder / "gone", "pack.wad"), std::nullopt);
}

}  // namespace
}  // namespace cairnmill

/*
 * Tests the search for a case twin: an entry in a folder whose name matches the asked one except
 * in the case of its ASCII letters. Each test fills a temporary folder of its own, calls
 * CaseTwinIn and compares the spelling it returns, or nothing, with what is expected. A table of
 * short entry codes covers the kinds of entry and the odd names, and Make turns each code into a
 * real file, folder, link or pipe. The later tests cover a crowded folder, an empty folder path
 * and a missing folder.
 */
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

// An entry to make: "f:NAME" a file, "d:NAME" a folder, "l:NAME>TARGET" a link, "h:NAME>FILE"
// a hard link, "p:NAME" a named pipe.
void Make(const TempFolder& folder, const std::string& entry) {
  // For "l:PACK.WAD>real" the '>' is at 10, so 8 characters are taken: PACK.WAD. Without a '>' the
  // count is huge and substr stops at the end of the entry.
  const std::string name = entry.substr(2, entry.find('>') - 2);
  switch (entry[0]) {
    case 'f':
      folder.File(name);
      break;
    case 'd':
      folder.Folder(name);
      break;
    case 'l':
      // The target is stored as written and need not exist, which lets the table make dangling
      // links and a link to itself.
      ASSERT_EQ(symlink(entry.substr(entry.find('>') + 1).c_str(), (folder / name).c_str()), 0);
      break;
    case 'h':
      // Unlike a symbolic link, a hard link needs its file to exist, so that file must come
      // earlier in the case's entries.
      ASSERT_EQ(link((folder / entry.substr(entry.find('>') + 1)).c_str(), (folder / name).c_str()),
                0);
      break;
    case 'p':
      ASSERT_EQ(mkfifo((folder / name).c_str(), 0600), 0);
      break;
  }
}

// Each case is asked both ways, and the way the folder's size picks: all three must agree.
TEST(CaseTwinTest, FindsAnEntryThatDiffersOnlyInCaseByEitherSearch) {
  struct Case {
    const char* what;
    std::vector<std::string> entries;
    std::string name;
    std::optional<std::string> twin;
  };
  // Several cases hold names that differ only in case, so the temporary folder must be on a
  // case-sensitive file system. Capitals sort before small letters in byte order: PACK.wad,
  // Pack.wad, pack.WAD.
  const Case cases[] = {
      {"no entry of that name", {"f:other.wad", "f:pack.wa"}, "pack.wad", std::nullopt},
      {"a file in upper case", {"f:a.wad", "f:PACK.WAD", "f:z.wad"}, "pack.wad", "PACK.WAD"},
      {"a file in mixed case", {"f:Pack.Wad"}, "PACK.wad", "Pack.Wad"},
      {"a folder is a twin too", {"d:PACK.WAD"}, "pack.wad", "PACK.WAD"},
      {"a link counts as what it names", {"f:real", "l:PACK.WAD>real"}, "pack.wad", "PACK.WAD"},
      {"a dangling link names nothing", {"l:PACK.WAD>gone"}, "pack.wad", std::nullopt},
      {"a loop of links names nothing", {"l:PACK.WAD>PACK.WAD"}, "pack.wad", std::nullopt},
      {"a named pipe is no file", {"p:PACK.WAD"}, "pack.wad", std::nullopt},
      {"a pipe before a file in byte order", {"p:PACK.WAD", "f:pack.WAD"}, "pack.wad", "pack.WAD"},
      {"a hidden name is not listed", {"f:.PACK"}, ".pack", std::nullopt},
      {"of two twins the first in byte order",
       {"f:pack.WAD", "f:PACK.wad", "f:Pack.wad"},
       "pack.wad",
       "PACK.wad"},
      {"the name itself is no twin of itself", {"f:pack.wad"}, "pack.wad", std::nullopt},
      {"beside the name itself", {"f:pack.wad", "f:paCK.wad"}, "pack.wad", "paCK.wad"},
      {"a hard link of the name itself",
       {"f:pack.wad", "h:PACK.WAD>pack.wad"},
       "pack.wad",
       "PACK.WAD"},
      {"a name without letters", {"f:1234.567"}, "1234.567", std::nullopt},
      {"letters beyond ASCII are not folded", {"f:\xc3\x89.WAD"}, "\xc3\xa9.wad", std::nullopt},
      {"bytes beyond ASCII kept as they are",
       {"f:\xc3\xa9PACK.WAD"},
       "\xc3\xa9pack.wad",
       "\xc3\xa9PACK.WAD"},
      {"a longer name is another name", {"f:PACK.WAD2"}, "pack.wad", std::nullopt},
      {"a name of many letters",
       {"f:ABCDEFGHIJKLMNOPQRSTUVWXYZ.wad"},
       "abcdefghijklmnopqrstuvwxyz.wad",
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ.wad"},
      {"a path inside is no name of the folder",
       {"d:SUB", "f:SUB/PACK.WAD"},
       "sub/pack.wad",
       std::nullopt},
      {"an empty name", {"f:PACK.WAD"}, "", std::nullopt},
  };
  ForEachCase(cases, [](const Case& c) {
    const TempFolder folder;
    for (const std::string& entry : c.entries) Make(folder, entry);
    EXPECT_EQ(CaseTwinIn(folder.Path(), c.name, TwinSearch::kReadingNames), c.twin);
    // The alphabet case has 29 letters, so 2^29 spellings, over 500 million: too many to ask for
    // one by one.
    EXPECT_EQ(CaseTwinIn(folder.Path(), c.name, TwinSearch::kAskingSpellings), c.twin);
    EXPECT_EQ(CaseTwinIn(folder.Path(), c.name), c.twin);
  });
}

// A folder of thousands of names is asked by spelling, a small one read: where the twin
// lies among many others, both find it.
TEST(CaseTwinTest, FindsTheTwinAmongThousandsOfNames) {
  const TempFolder folder;
  for (int i = 0; i < 3000; ++i) folder.File("level" + std::to_string(i) + ".wad", "");
  folder.File("LEVEL1234.wad", "");
  folder.File("Level1234.WAD", "");
  for (const TwinSearch search :
       {TwinSearch::kCheapest, TwinSearch::kReadingNames, TwinSearch::kAskingSpellings}) {
    // The loop also made level1234.wad, which must not count as its own twin. Of the other two,
    // LEVEL1234.wad wins at the second byte, 'E' before 'e'.
    EXPECT_EQ(CaseTwinIn(folder.Path(), "level1234.wad", search), "LEVEL1234.wad");
    EXPECT_EQ(CaseTwinIn(folder.Path(), "new.wad", search), std::nullopt);
  }
}

TEST(CaseTwinTest, ReadsTheWorkingDirectoryForAnEmptyFolderAndNothingForAMissingOne) {
  const TempFolder folder;
  folder.File("PACK.WAD");
  std::optional<std::string> here;
  {
    const testing::CurrentDirectoryGuard inFolder(folder.Path());
    here = CaseTwinIn("", "pack.wad");
  }
  // Checked after the block, once the guard is gone.
  EXPECT_EQ(here, "PACK.WAD");
  EXPECT_EQ(CaseTwinIn(folder / "gone", "pack.wad"), std::nullopt);
}

}  // namespace
}  // namespace cairnmill

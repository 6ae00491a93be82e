/*
 * Checks the text that DirListing and RunCommandLine give for a DOS-style "dir". The tests build a
 * temporary folder with known names, sizes and times, take its listing and read it back by column.
 * Lines cuts the listing up, EntryLines keeps the lines for files and folders, ListedNames
 * rebuilds their names, and SummaryLine finds the line with the totals. The later tests watch what
 * a listing leaves behind: nothing in the listed folder, nothing run by a shell, and no
 * ListingFile on disk once its object is gone.
 */
#include "platform/builtin_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace cairnmill {
namespace {

using testing::ReadFile;
using testing::SetLocalTime;
using testing::TempFolder;

// std::getline cuts at LF and leaves the CR at the end of the line, where it is checked and then
// removed. A blank line of the listing arrives as a lone CR, so an empty string here already means
// that the CR is missing. The check is an EXPECT, so the lines after a bad one are still returned.
std::vector<std::string> Lines(const std::string& listing) {
  std::vector<std::string> lines;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    EXPECT_FALSE(line.empty() || line.back() != '\r') << "line without CR LF: " << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// An entry carries a date with hyphens and a time with a colon, as in "05-01-94  10:00a". A
// heading with both characters would be counted as an entry, so the listing has to keep them out
// of its headings.
bool IsEntryLine(const std::string& line) {
  return line.find(':') != std::string::npos && line.find('-') != std::string::npos;
}

std::vector<std::string> EntryLines(const std::string& listing) {
  std::vector<std::string> entries;
  for (const std::string& line : Lines(listing)) {
    if (IsEntryLine(line)) entries.push_back(line);
  }
  return entries;
}

// The name and extension columns of every entry line, as "NAME.EXT" (or "NAME").
std::vector<std::string> ListedNames(const std::string& listing) {
  // The name fills columns 0-7, column 8 is a blank and the extension fills columns 9-11. For an
  // extension of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the erase empties
  // it and the name stands without a dot. That is how ".", ".." and folders come out.
  std::vector<std::string> names;
  for (const std::string& line : EntryLines(listing)) {
    std::string name = line.substr(0, 8);
    name.erase(name.find_last_not_of(' ') + 1);
    std::string extension = line.substr(9, 3);
    extension.erase(extension.find_last_not_of(' ') + 1);
    names.push_back(extension.empty() ? name : name + "." + extension);
  }
  return names;
}

// Gives the first line with the totals, or an empty string when there is none, which callers take
// to mean that no listing was written.
std::string SummaryLine(const std::string& listing) {
  for (const std::string& line : Lines(listing)) {
    if (line.find("file(s)") != std::string::npos) return line;
  }
  return "";
}

// The directory iterator promises no order, so the names are sorted to let two snapshots be
// compared. Hidden files are in it too, so it also shows what a listing would leave out.
std::vector<std::string> FolderContents(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The times sit on the edges of the twelve-hour clock: 0:05 shows as 12:05a, 12:30 as 12:30p and
// 21:05 as 9:05p. Folders stand among the files in name order, and the three files alone make up
// the count in the summary.
TEST(BuiltinDir, EntryLinesStandInTheFixedColumns) {
  TempFolder folder;
  SetLocalTime(folder.File("doom.wad", std::string(1234567, 'd')), 1994, 5, 1, 10, 0);
  SetLocalTime(folder.File("readme", "twelve bytes"), 2026, 12, 23, 0, 5);
  SetLocalTime(folder.File("noon.wad", ""), 2000, 1, 2, 12, 30);
  SetLocalTime(folder.Folder("maps"), 2026, 12, 23, 21, 5);
  // Set last, because adding an entry to a folder changes the folder's own time. The parent's time
  // is not under the test's control, so the line for ".." is compared only up to its date.
  SetLocalTime(folder.Path(), 2001, 2, 3, 4, 5);

  const std::vector<std::string> lines = EntryLines(DirListing(folder.Path(), ""));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], ".            <DIR>     02-03-01   4:05a");
  EXPECT_EQ(lines[1].substr(0, 22), "..           <DIR>    ");
  EXPECT_EQ(lines[2], "DOOM     WAD   1234567 05-01-94  10:00a");
  EXPECT_EQ(lines[3], "MAPS         <DIR>     12-23-26   9:05p");
  EXPECT_EQ(lines[4], "NOON     WAD         0 01-02-00  12:30p");
  EXPECT_EQ(lines[5], "README              12 12-23-26  12:05a");
  EXPECT_NE(SummaryLine(DirListing(folder.Path(), "")).find("3 file(s)"), std::string::npos);
}

// Names that begin with a dot are left out, both files and folders. Of the two case twins
// "DOOM.WAD" comes first in byte order and keeps its name, while "doom.wad" becomes DOOM~1.WAD.
// "Plain.Wad" fits 8.3 and is only put in capitals.
TEST(BuiltinDir, LongNamesAreListedUnderStableAliases) {
  TempFolder folder;
  for (const char* name : {"freedoom1.wad", "freedoom2.wad", "a.b.c", "my maps.wad", "DOOM.WAD",
                           "doom.wad", "Plain.Wad", ".hidden.wad", ".config"}) {
    folder.File(name);
  }
  folder.Folder("Long Folder Name");
  folder.Folder(".cache");

  EXPECT_EQ(ListedNames(DirListing(folder.Path(), "")),
            (std::vector<std::string>{".", "..", "AB~1.C", "DOOM.WAD", "DOOM~1.WAD", "FREEDO~1.WAD",
                                      "FREEDO~2.WAD", "LONGFO~1", "MYMAPS~1.WAD", "PLAIN.WAD"}));
  // A pattern picks among the same names; it does not renumber them.
  EXPECT_EQ(ListedNames(DirListing(folder.Path(), "*.wad")),
            (std::vector<std::string>{"DOOM.WAD", "DOOM~1.WAD", "FREEDO~1.WAD", "FREEDO~2.WAD",
                                      "MYMAPS~1.WAD", "PLAIN.WAD"}));
  // The pattern is held against the alias: "freedo~2.*" finds freedoom2.wad, whose long name has
  // no "~".
  EXPECT_EQ(ListedNames(DirListing(folder.Path(), "freedo~2.*")),
            (std::vector<std::string>{"FREEDO~2.WAD"}));
  EXPECT_EQ(ListedNames(DirListing(folder.Path(), "*.")),
            (std::vector<std::string>{".", "..", "LONGFO~1"}));
}

// Truncate gives the files their length without writing the data. The size is right-aligned in the
// ten columns after the extension: nine digits leave one blank before them, while ten digits touch
// the "WAD". The blank behind them shows that the size did not push the date along.
TEST(BuiltinDir, NineAndTenDigitSizesEndInColumn22) {
  TempFolder folder;
  ASSERT_EQ(truncate(folder.File("big.wad", "").c_str(), 123456789), 0);
  ASSERT_EQ(truncate(folder.File("huge.wad", "").c_str(), 1234567890), 0);
  const std::vector<std::string> lines = EntryLines(DirListing(folder.Path(), "*.wad"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 23), "BIG      WAD 123456789 ");
  EXPECT_EQ(lines[1].substr(0, 23), "HUGE     WAD1234567890 ");
}

// The folder part is taken relative to the first argument, with either slash and in any case, and
// the names are listed without it. A folder that does not exist gives a listing with no entries.
TEST(BuiltinDir, APathBeforeThePatternListsThatFolder) {
  TempFolder folder;
  folder.Folder("Levels");
  folder.File("Levels/e1m1.wad");
  folder.File("top.wad");
  EXPECT_EQ(ListedNames(DirListing(folder.Path(), "LEVELS\\*.WAD")),
            (std::vector<std::string>{"E1M1.WAD"}));
  EXPECT_EQ(ListedNames(DirListing(folder / "Levels", "../*.wad")),
            (std::vector<std::string>{"TOP.WAD"}));
  EXPECT_EQ(ListedNames(DirListing(folder.Path(), "nowhere\\*.*")), std::vector<std::string>{});
}

// The pattern "*." picks both dot entries in other folders, so their absence here comes from the
// root itself. What else the root holds depends on the machine, so only these two are counted.
TEST(BuiltinDir, TheRootListsNeitherDotEntry) {
  const std::vector<std::string> names = ListedNames(DirListing("/", "*."));
  EXPECT_EQ(std::count(names.begin(), names.end(), "."), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), ".."), 0);
}

// The folder's name holds everything the helpers search for: a hyphen, a colon and "file(s)", with
// quotes and a comma added. Shown as it is in a heading, it would make a fourth entry line and a
// second summary.
TEST(BuiltinDir, NoHeadingLooksLikeAnEntryOrEndsTheListing) {
  TempFolder folder;
  const std::string awkward = folder.Folder("a-b:c, \"file(s)\" d");
  folder.File("a-b:c, \"file(s)\" d/one.wad");
  const std::string listing = DirListing(awkward, "");
  EXPECT_EQ(EntryLines(listing).size(), 3u);  // ".", ".." and ONE.WAD
  int summaries = 0;
  for (const std::string& line : Lines(listing)) {
    summaries += line.find("file(s)") != std::string::npos;
    EXPECT_EQ(line.find('"'), std::string::npos) << line;
    EXPECT_EQ(line.find(','), std::string::npos) << line;
  }
  EXPECT_EQ(summaries, 1);
}

// The listing goes to a ListingFile and not into the listed folder, so it works without write
// permission. The snapshots are compared as well because the mode does not stop a test run as root
// from writing.
TEST(BuiltinDir, AReadOnlyFolderIsListedAndLeftAsItWas) {
  TempFolder folder;
  folder.File("doom.wad");
  folder.File("file.tmp", "the user's own");
  ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
  const std::vector<std::string> before = FolderContents(folder.Path());

  ListingFile output;
  ASSERT_TRUE(RunCommandLine(folder.Path(), "dir *.wad", output));
  EXPECT_EQ(ListedNames(ReadFile(output.Path())), (std::vector<std::string>{"DOOM.WAD"}));
  EXPECT_EQ(FolderContents(folder.Path()), before);
  EXPECT_EQ(ReadFile(folder / "file.tmp"), "the user's own");
}

// Each stem has ten characters, so all 1200 files need an alias. The size of the set shows that no
// two of them were given the same one.
TEST(BuiltinDir, AFolderOf1200FilesIsListedWhole) {
  TempFolder folder;
  for (int i = 0; i < 1200; ++i) folder.File("level" + std::to_string(10000 + i) + ".wad");
  const std::string listing = DirListing(folder.Path(), "*.wad");
  const std::vector<std::string> names = ListedNames(listing);
  ASSERT_EQ(names.size(), 1200u);
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), 1200u);
  EXPECT_NE(SummaryLine(listing).find("1200 file(s)"), std::string::npos);
}

// A folder big enough that its stats are shared among threads: every line still carries
// the size of its own file, a link's the size of what it points to, and nothing else.
TEST(BuiltinDir, EveryLineOfABigFolderCarriesItsOwnFilesSize) {
  TempFolder folder;
  constexpr int kFiles = 9000;
  // Neighbouring files differ in size, so a size put on the wrong line shows up.
  auto sizeOf = [](int i) { return i % 97; };
  for (int i = 0; i < kFiles; ++i) {
    // Seven characters fit 8.3, so the name is listed without an alias and its digits still tell
    // which file it is. Every tenth file is a .txt, which the pattern has to leave out.
    const std::string stem = "lv" + std::to_string(10000 + i);
    folder.File(stem + (i % 10 == 0 ? ".txt" : ".wad"), std::string(sizeOf(i), 'x'));
  }
  folder.Folder("maps");
  ASSERT_EQ(symlink((folder / "lv10001.wad").c_str(), (folder / "zlink.wad").c_str()), 0);

  const std::vector<std::string> lines = EntryLines(DirListing(folder.Path(), "*.wad"));
  // 9000 files less 900 .txt files, plus the link: 8101 lines. The folder "maps" does not match.
  ASSERT_EQ(lines.size(), static_cast<size_t>(kFiles - kFiles / 10 + 1));
  long long bytes = 0;
  int files = 0;
  for (const std::string& line : lines) {
    // Passes over the link's line, which is last in name order and is checked after the loop.
    if (line.compare(0, 2, "LV") != 0) continue;
    // "LV10123" gives 123, and that file was written with 123 % 97 = 26 bytes.
    const int i = std::stoi(line.substr(2, 5)) - 10000;
    ASSERT_EQ(line.substr(9, 3), "WAD") << line;
    EXPECT_EQ(std::stoi(line.substr(12, 10)), sizeOf(i)) << line;
    bytes += sizeOf(i);
    ++files;
  }
  EXPECT_EQ(files, kFiles - kFiles / 10);
  EXPECT_EQ(lines.back().substr(0, 22), "ZLINK    WAD         " + std::to_string(sizeOf(1)));
  bytes += sizeOf(1);
  std::ostringstream summary;
  summary << kFiles - kFiles / 10 + 1 << " file(s) " << std::setw(14) << bytes << " bytes";
  EXPECT_NE(SummaryLine(DirListing(folder.Path(), "*.wad")).find(summary.str()), std::string::npos);
}

// A shell would leave a file X either in the listed folder or in the working directory, so both
// are watched. The command still succeeds, since "dir" is known and the rest is just a pattern
// that matches no name.
TEST(BuiltinDir, ShellCharactersInAPatternRunNothing) {
  TempFolder folder;
  folder.File("doom.wad");
  const std::string workingDirectory = std::filesystem::current_path().string();
  const std::vector<std::string> before = FolderContents(folder.Path());
  for (const char* spec : {"*;touch X", "*|X", "$(X)", "`touch X`", "*.wad>X", "*.wad&&touch X",
                           "* ; touch X", "*.wad\ntouch X"}) {
    ListingFile output;
    ASSERT_TRUE(RunCommandLine(folder.Path(), std::string("dir ") + spec, output)) << spec;
    EXPECT_TRUE(EntryLines(ReadFile(output.Path())).empty()) << spec;
    EXPECT_EQ(FolderContents(folder.Path()), before) << spec;
    EXPECT_FALSE(std::filesystem::exists(workingDirectory + "/X")) << spec;
  }
}

// The command word is taken in either case but has to stand first and alone, so "dirx" and " dir"
// are refused. A refused line leaves the output file empty.
TEST(BuiltinDir, OnlyTheDirCommandIsKnown) {
  TempFolder folder;
  folder.File("doom.wad");
  for (const char* line : {"dir *.wad", "DIR *.WAD", "dir", "dir *."}) {
    ListingFile output;
    EXPECT_TRUE(RunCommandLine(folder.Path(), line, output)) << line;
    EXPECT_NE(SummaryLine(ReadFile(output.Path())), "") << line;
  }
  for (const char* line : {"del *.*", "dirx", "ls", "", " dir", "touch X"}) {
    ListingFile output;
    EXPECT_FALSE(RunCommandLine(folder.Path(), line, output)) << line;
    EXPECT_EQ(ReadFile(output.Path()), "") << line;
  }
  EXPECT_FALSE(std::filesystem::exists(folder / "X"));
}

// The inner block ends the life of both files before the last check, so their removal by the
// destructor can be seen. The short text after the longer one shows that Replace leaves no tail of
// the old text.
TEST(BuiltinDir, TheListingFileIsPrivateUniqueAndRemoved) {
  std::string firstPath;
  {
    ListingFile first;
    ListingFile second;
    ASSERT_TRUE(first.IsOpen());
    ASSERT_TRUE(second.IsOpen());
    EXPECT_NE(first.Path(), second.Path());
    EXPECT_NE(std::filesystem::path(first.Path()).filename(), "file.tmp");
    struct stat info {};
    ASSERT_EQ(stat(first.Path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(first.Replace("a longer first text"));
    ASSERT_TRUE(first.Replace("short"));
    EXPECT_EQ(ReadFile(first.Path()), "short");
    firstPath = first.Path();
  }
  EXPECT_FALSE(std::filesystem::exists(firstPath));
}

TEST(BuiltinDir, TheListingFileGoesIntoTmpdir) {
  TempFolder folder;
  // The value is copied because setenv may invalidate the pointer from getenv. The pointer itself
  // serves later only to tell an unset variable from an empty one.
  const char* saved = std::getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  setenv("TMPDIR", folder.Path().c_str(), 1);
  {
    ListingFile output;
    EXPECT_EQ(std::filesystem::path(output.Path()).parent_path(), folder.Path());
    // Hidden, so a listing of that very folder does not show it.
    ASSERT_TRUE(RunCommandLine(folder.Path(), "dir", output));
    EXPECT_EQ(ListedNames(ReadFile(output.Path())), (std::vector<std::string>{".", ".."}));
  }
  // The environment belongs to the whole process, so later tests would otherwise put their files
  // into a folder that is gone.
  if (saved) {
    setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    unsetenv("TMPDIR");
  }
}

}  // namespace
}  // namespace cairnmill

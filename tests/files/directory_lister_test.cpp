/*
 * Checks how the text of a DOS-style directory listing becomes a table of fixed-width rows, and
 * how a real folder is listed into the same kind of table. The text tests pass a string through
 * ReadListing and compare the rows with texts cut by hand. The folder tests fill a TempFolder,
 * call ListDirectory and then look at entries by index or ask ListedPath, which answers from the
 * listing the table holds. Rows count from 1 with files before directories, and entryCount alone
 * says how many are current, since older rows can remain past it.
 */
#include "files/directory_lister.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace cairnmill {
namespace {

using testing::ReadFile;
using testing::TempFolder;

// Equality is exact, so the padding blanks count too. gtest prints a mismatch through operator<<,
// whose bars show where each cell's blanks end.
struct Row {
  std::string entryName, sizeText, dateText, timeText;
  friend bool operator==(const Row&, const Row&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Row& row) {
    return out << "[" << row.entryName << "|" << row.sizeText << "|" << row.dateText << "|"
               << row.timeText << "]";
  }
};

// Copies entries 1 to entryCount. Index 0 is skipped, and so is a row left past the count by an
// earlier read.
std::vector<Row> Rows(const FileTable& table) {
  std::vector<Row> rows;
  for (int i = 1; i <= table.entryCount; ++i) {
    const FileEntry& e = table.entries[i];
    rows.push_back(Row{e.entryName, e.sizeText, e.dateText, e.timeText});
  }
  return rows;
}

// Runs a single pass into a new table, so the rows can only come from this text. A pass takes
// either files or directories, so a listing with both needs two.
std::unique_ptr<FileTable> Read(const std::string& listing, ListingPass pass) {
  auto table = std::make_unique<FileTable>();
  std::istringstream in(listing);
  ReadListing(in, pass, *table);
  return table;
}

// The cell expected when its columns lie beyond the end of the item. It must stay above
// kListingCases, which copies it: globals in one source file are initialised from top to bottom.
const std::string kBlank8(8, ' ');

TEST(DirectoryLister, ListingItemsSplitAtCommasAndLineEnds) {
  // Blanks before an item go but those after it stay, as in "lead  ". A quoted item keeps its
  // comma and loses what follows the closing quote up to the next comma; an unclosed quote ends
  // with its line.
  std::istringstream in(
      "abc, def\r\n"
      "   lead  ,x\r\n"
      "\"q,r\" dropped, t\r\n"
      "\r\n"
      "lf only\n"
      "\"unclosed\r\n"
      "last");
  // The loop ends only when nothing is left to read, so the blank line still yields an empty item
  // and "last" counts without a line end.
  std::vector<std::string> items;
  while (in.peek() != EOF) items.push_back(ReadListingItem(in));
  EXPECT_EQ(items, (std::vector<std::string>{"abc", "def", "lead  ", "x", "q,r", "t", "", "lf only",
                                             "unclosed", "last"}));
}

struct ListingCase {
  const char* what;
  ListingPass pass;
  std::string listing;
  // Expected cells with their padding: 12 characters for the name, 8 for each of the others. Empty
  // when the pass must take nothing.
  std::vector<Row> rows;
};

// Cells are cut at fixed columns, counted from 0: name 0-7, extension 9-11, size 14-21, date
// 23-30, time 33-40. A file's name loses its trailing blanks, then gets a dot and the extension.
// HUGE has its nine digits in columns 13-21, so the cut from 14 leaves 23456789. <DIR> starts at
// column 13, which is why a directory's size cell reads "DIR>".
const ListingCase kListingCases[] = {
    {"seven-digit size",
     ListingPass::kFiles,
     "DOOM     WAD   1234567 05-01-94  10:00a\r\n",
     {{"DOOM.WAD    ", " 1234567", "05-01-94", "10:00a  "}}},
    {"six-digit size, time with a leading blank",
     ListingPass::kFiles,
     "E1       WAD    123456 12-23-26   9:05p\r\n",
     {{"E1.WAD      ", "  123456", "12-23-26", " 9:05p  "}}},
    {"nine-digit size loses its first digit",
     ListingPass::kFiles,
     "HUGE     WAD 123456789 01-02-00  12:30p\r\n",
     {{"HUGE.WAD    ", "23456789", "01-02-00", "12:30p  "}}},
    {"no extension",
     ListingPass::kFiles,
     "README              12 12-23-26  12:05a\r\n",
     {{"README.     ", "      12", "12-23-26", "12:05a  "}}},
    {"a directory line is no file",
     ListingPass::kFiles,
     "MAPS         <DIR>     12-23-26   9:05p\r\n",
     {}},
    {"a directory line",
     ListingPass::kDirectories,
     "MAPS         <DIR>     12-23-26   9:05p\r\n",
     {{"MAPS\\       ", "DIR>    ", "12-23-26", " 9:05p  "}}},
    {"an eight-character directory",
     ListingPass::kDirectories,
     "LONGFO~1     <DIR>     12-23-26   9:05p\r\n",
     {{"LONGFO~1\\   ", "DIR>    ", "12-23-26", " 9:05p  "}}},
    {"'.' skipped, '..' kept",
     ListingPass::kDirectories,
     ".            <DIR>     02-03-01   4:05a\r\n"
     "..           <DIR>     02-03-01   4:05a\r\n",
     {{"..\\         ", "DIR>    ", "02-03-01", " 4:05a  "}}},
    {"a file line is no directory",
     ListingPass::kDirectories,
     "DOOM     WAD   1234567 05-01-94  10:00a\r\n",
     {}},
    {"the summary ends the pass",
     ListingPass::kFiles,
     "A        WAD         1 05-01-94  10:00a\r\n"
     "        1 file(s)              1 bytes\r\n"
     "B        WAD         1 05-01-94  10:00a\r\n",
     {{"A.WAD       ", "       1", "05-01-94", "10:00a  "}}},
    {"no summary: read to the end",
     ListingPass::kFiles,
     "A        WAD         1 05-01-94  10:00a\r\n"
     "B        WAD         1 05-01-94  10:00a",
     {{"A.WAD       ", "       1", "05-01-94", "10:00a  "},
      {"B.WAD       ", "       1", "05-01-94", "10:00a  "}}},
    {"thousands separators split the line",
     ListingPass::kFiles,
     "ELEVEN   WAD  11,159,840 05-01-94  10:00a\r\n",
     {{"840 05-0.-94", "10:00a  ", kBlank8, kBlank8}}},
    {"a quoted item",
     ListingPass::kFiles,
     "\"QUOTED   WAD      1234 05-01-94  10:00a\" dropped, more\r\n",
     {{"QUOTED.WAD  ", "    1234", "05-01-94", "10:00a  "}}},
    {"headings: ':' with '-' is taken, '-' alone is not",
     ListingPass::kFiles,
     " Volume Serial Number is 1A2B-3C4D\r\n"
     " Directory of C:\\DOOM-2\r\n"
     "\r\n",
     {{"Director. of", ":\\DOOM-2", kBlank8, kBlank8}}},
    {"containment tests keep their case",
     ListingPass::kFiles,
     "A        WAD         1 05-01-94  10:00a\r\n"
     "        1 FILE(S)\r\n"
     "X        <dir>         05-01-94  10:00a\r\n",
     {{"A.WAD       ", "       1", "05-01-94", "10:00a  "},
      {"X.<di       ", "        ", "05-01-94", "10:00a  "}}},
};

// The line with thousands separators splits into "ELEVEN   WAD  11", "159" and "840 05-01-94
// 10:00a". Only the last has both '-' and ':', so it alone becomes a row: columns 0-7 and 9-11
// give "840 05-0.-94", and the time lands in the size cell.
TEST(DirectoryLister, LinesBecomeRowsCutFromTheirColumns) {
  for (const ListingCase& c : kListingCases)
    EXPECT_EQ(Rows(*Read(c.listing, c.pass)), c.rows) << c.what;
}

TEST(DirectoryLister, AShorterListingLeavesLaterRowsAndCountsOn) {
  FileTable table;
  std::istringstream first(
      "A        WAD         1 05-01-94  10:00a\r\nB        WAD         2 05-01-94  10:00a\r\n");
  ReadListing(first, ListingPass::kFiles, table);
  // Resetting the count moves the next write back to entry 1 but clears nothing: C replaces A
  // while B still sits in entry 2.
  table.entryCount = 0;
  std::istringstream second("C        WAD         3 05-01-94  10:00a\r\n");
  ReadListing(second, ListingPass::kFiles, table);
  std::istringstream directories("MAPS         <DIR>     12-23-26   9:05p\r\n");
  // The directory pass goes on from the count the file pass left at 1, so MAPS overwrites B in
  // entry 2.
  ReadListing(directories, ListingPass::kDirectories, table);
  EXPECT_EQ(table.entryCount, 2);
  EXPECT_EQ(table.entries[1].entryName, "C.WAD       ");
  EXPECT_EQ(table.entries[2].entryName, "MAPS\\       ");
  table.entryCount = 1;
  EXPECT_EQ(table.entries[2].entryName, "MAPS\\       ");
}

TEST(DirectoryLister, TheTableGrowsPastAThousandEntries) {
  std::string listing;
  for (int i = 1; i <= 1200; ++i) {
    // 1000 + i keeps four digits throughout, so the extension always starts at column 9. Entry i
    // is F(1000 + i), hence F2000 at 1000.
    listing += "F" + std::to_string(1000 + i) + "    WAD         1 05-01-94  10:00a\r\n";
  }
  const auto table = Read(listing, ListingPass::kFiles);
  EXPECT_EQ(table->entryCount, 1200);
  EXPECT_EQ(table->entries[1000].entryName, "F2000.WAD   ");
  EXPECT_EQ(table->entries[1200].entryName, "F2200.WAD   ");
}

TEST(DirectoryLister, ListsFilesThenDirectoriesOfARealFolder) {
  TempFolder folder;
  folder.File("doom.wad");
  folder.File("freedoom1.wad");
  folder.File("e1.wad");
  folder.File("notes.txt");
  folder.Folder("maps");
  folder.Folder("Old Levels");
  folder.Folder("dir.ext");
  FileTable table;
  // The blanks after the pattern do not count. The pattern narrows the files only: MAPS is listed
  // although it does not match, while dir.ext, a folder with an extension, is left out.
  ListDirectory(table, folder.Path(), "*.wad       ");
  std::vector<std::string> names;
  for (const Row& row : Rows(table)) names.push_back(row.entryName);
  EXPECT_EQ(names, (std::vector<std::string>{"DOOM.WAD    ", "E1.WAD      ", "FREEDO~1.WAD",
                                             "..\\         ", "MAPS\\       ", "OLDLEV~1\\   "}));
  EXPECT_EQ(table.entries[1].sizeText, "       1");
  EXPECT_EQ(table.entries[4].sizeText, "DIR>    ");

  // A spec of blanks lists every file, the one without an extension too.
  folder.File("readme");
  ListDirectory(table, folder.Path(), "            ");
  // Five files and three directories. The six rows of the first call are replaced, not added to.
  EXPECT_EQ(table.entryCount, 8);
  EXPECT_EQ(table.entries[5].entryName, "README.     ");
}

// Each listed entry keeps its name on the file system, so a name the list showed finds
// the file it showed; folders, names the list did not show and a listing of another
// folder find nothing.
TEST(DirectoryLister, ListedNamesFindTheFilesTheListShowed) {
  TempFolder folder;
  folder.File("freedoom1.wad");
  folder.File("E1.wad");
  folder.File("notes.txt");
  folder.Folder("Old Levels");
  folder.Folder("sub");
  folder.File("sub/deep.wad");
  FileTable table;
  ASSERT_TRUE(ListDirectory(table, folder.Path(), "*.wad"));
  EXPECT_EQ(table.entries[1].longName, "E1.wad");
  EXPECT_EQ(table.entries[2].longName, "freedoom1.wad");
  EXPECT_EQ(table.entries[4].longName, "Old Levels");
  const struct {
    const char* name;
    std::optional<std::string> path;
  } cases[] = {
      {"FREEDO~1.WAD", folder / "freedoom1.wad"},
      {"  freedo~1.wad  ", folder / "freedoom1.wad"},
      {"E1.WAD", folder / "E1.wad"},
      {"NOTES.TXT", std::nullopt},   // not in this listing
      {"OLDLEV~1\\", std::nullopt},  // a folder
      {"FREEDO~2.WAD", std::nullopt},
  };
  // The lookup ignores case and the blanks around the name.
  for (const auto& c : cases) EXPECT_EQ(ListedPath(table, c.name), c.path) << c.name;
  // The listing stays what it was when the folder changes.
  folder.File("freedoom-e1.wad");
  // The new file sorts before freedoom1.wad, so a fresh listing would give it this alias. The
  // answer has to come from the long name stored with the row.
  EXPECT_EQ(ListedPath(table, "FREEDO~1.WAD"), folder / "freedoom1.wad");
  ASSERT_TRUE(ListDirectory(table, folder.Path(), "sub\\*.wad"));
  EXPECT_EQ(table.entries[1].entryName, "DEEP.WAD    ");
  EXPECT_EQ(ListedPath(table, "DEEP.WAD"), std::nullopt) << "listed from another folder";
}

TEST(DirectoryLister, AFolderOf1200FilesListsWholeWithItsFoldersAfterThem) {
  TempFolder folder;
  // Five-digit numbers make text order the same as number order, so the first and last rows are
  // known.
  for (int i = 0; i < 1200; ++i) folder.File("m" + std::to_string(10000 + i) + ".wad");
  folder.Folder("maps");
  FileTable table;
  EXPECT_TRUE(ListDirectory(table, folder.Path(), "*.wad"));
  EXPECT_EQ(table.entryCount, 1202);
  EXPECT_EQ(table.entries[1].entryName, "M10000.WAD  ");
  EXPECT_EQ(table.entries[1200].entryName, "M11199.WAD  ");
  EXPECT_EQ(table.entries[1201].entryName, "..\\         ");
  EXPECT_EQ(table.entries[1202].entryName, "MAPS\\       ");
}

TEST(DirectoryLister, AUsersFileTmpAndAReadOnlyFolderAreLeftAlone) {
  TempFolder folder;
  folder.File("doom.wad");
  const std::string own = "DOOM     WAD  99 not a listing\r\n\x01\x02, \"quoted\r\n";
  folder.File("file.tmp", own);
  folder.Folder("maps");
  // Write permission goes only after the contents are made, as creating them needs it.
  ASSERT_EQ(chmod(folder.Path().c_str(), 0555), 0);
  std::vector<std::string> before;
  for (const auto& e : std::filesystem::directory_iterator(folder.Path())) {
    before.push_back(e.path().filename());
  }
  // directory_iterator gives no fixed order, so both name lists are sorted before they are
  // compared.
  std::sort(before.begin(), before.end());

  FileTable table;
  // The blank spec must stay last: the check on entry 2 below reads the table it leaves, where
  // DOOM.WAD comes first.
  for (const char* spec : {"*.wad", "*", "?", "*.tmp", "    "}) {
    ListDirectory(table, folder.Path(), spec);
    EXPECT_EQ(ReadFile(folder / "file.tmp"), own) << spec;
  }
  // The user's file.tmp is listed as any file is.
  EXPECT_EQ(table.entries[2].entryName, "FILE.TMP    ");
  std::vector<std::string> after;
  for (const auto& e : std::filesystem::directory_iterator(folder.Path())) {
    after.push_back(e.path().filename());
  }
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace cairnmill

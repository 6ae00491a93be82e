/*
 * Checks the rules that give long file names a DOS 8.3 form and lead from such a name back to the
 * real file. FitsDos83 tells whether an alias is needed, DosShortNames hands the aliases out, and
 * MatchesDosPattern compares names in that form. ResolveDosPath goes the other way, from a typed
 * path to the one on disk, and ReadDosDirectory gives the entries that a listing shows. The tests
 * on real files each work in a temporary folder.
 */
#include "platform/dos_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace cairnmill {
namespace {

using testing::TempFolder;

// Case does not matter, but length does: at most eight characters, one dot and three more. A dot
// with nothing behind it, a blank, or a character such as "+" or a non-ASCII byte also calls for
// an alias.
TEST(DosNames, FitsDos83TellsNamesThatNeedNoAlias) {
  const struct {
    const char* name;
    bool fits;
  } cases[] = {
      {"DOOM.WAD", true},     {"doom.wad", true},     {"README", true},
      {"FREEDO~1.WAD", true}, {"A-B_C.$$$", true},    {"freedoom1.wad", false},
      {"a.b.c", false},       {"my maps.wad", false}, {"readme.text", false},
      {"x.", false},          {"a+b.wad", false},     {"a,b.wad", false},
      {"q\"q.wad", false},    {"c:x.wad", false},     {"caf\xc3\xa9.wad", false},
  };
  for (const auto& c : cases) EXPECT_EQ(FitsDos83(c.name), c.fits) << c.name;
}

// The answers stand in the order of the input, and that order decides who gets which number, so
// the names have to come in sorted. The last dot starts the extension, which is cut to three
// characters. Earlier dots and blanks are dropped and "+" becomes "_": "a.b.c" gives AB~1.C and
// "a+b.wad" gives A_B~1.WAD.
TEST(DosNames, ShortNamesAndAliasesInNameOrder) {
  const struct {
    std::vector<std::string> sortedLongNames;
    std::vector<std::string> shortNames;
  } cases[] = {
      {{"doom.wad"}, {"DOOM.WAD"}},
      {{"freedoom1.wad", "freedoom2.wad"}, {"FREEDO~1.WAD", "FREEDO~2.WAD"}},
      // Case twins: the first in name order keeps the plain name.
      {{"DOOM.WAD", "Doom.wad", "doom.wad"}, {"DOOM.WAD", "DOOM~1.WAD", "DOOM~2.WAD"}},
      {{"a.b.c"}, {"AB~1.C"}},
      {{"my maps.wad"}, {"MYMAPS~1.WAD"}},
      {{"readme.text"}, {"README~1.TEX"}},
      {{"a+b.wad"}, {"A_B~1.WAD"}},
      {{"x."}, {"X~1"}},
      // A real file already named like an alias keeps its name; the alias moves on.
      {{"FREEDO~1.WAD", "freedoom1.wad"}, {"FREEDO~1.WAD", "FREEDO~2.WAD"}},
      {{"freedoom1.wad", "zz"}, {"FREEDO~1.WAD", "ZZ"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DosShortNames(c.sortedLongNames), c.shortNames) << c.sortedLongNames.front();
  }
}

// Stem, "~" and number share eight characters. "~9" leaves six for the stem, while "~10", the
// tenth name, leaves five: LONGNA~9, then LONGN~10.
TEST(DosNames, AliasNumbersPastNineShortenTheStem) {
  std::vector<std::string> names;
  for (int i = 10; i < 22; ++i) names.push_back("longname" + std::to_string(i) + ".wad");
  const std::vector<std::string> shortNames = DosShortNames(names);
  EXPECT_EQ(shortNames[0], "LONGNA~1.WAD");
  EXPECT_EQ(shortNames[8], "LONGNA~9.WAD");
  EXPECT_EQ(shortNames[9], "LONGN~10.WAD");
  EXPECT_EQ(shortNames[11], "LONGN~12.WAD");
}

// Name and extension are matched apart. A pattern without a dot leaves the extension open, so
// "doom" matches DOOM.WAD, while "doom." asks for an empty one and does not. Blanks at the end are
// ignored, and a pattern of nothing but blanks matches everything. A "?" before further characters
// has to stand for exactly one, so "d?m" does not match DOOM.
TEST(DosNames, PatternsMatchEightThreeNamesWithoutRegardToCase) {
  const struct {
    const char* pattern;
    const char* name;
    const char* extension;
    bool matches;
  } cases[] = {
      {"*.wad", "DOOM", "WAD", true},
      {"*.WAD", "DOOM", "WAD", true},
      {"*.wad", "DOOM", "", false},
      {"*.wad", "DOOM", "WA", false},
      {"*.", "MAPS", "", true},
      {"*.", "DOOM", "WAD", false},
      {"*", "DOOM", "WAD", true},
      {"*.*", "MAPS", "", true},
      {"            ", "DOOM", "WAD", true},
      {"", "MAPS", "", true},
      {"d??m.*", "DOOM", "WAD", true},
      {"d?m.*", "DOOM", "WAD", false},
      // A "?" at the end of either part also stands for nothing, as DOS pads names.
      {"doom?.wad", "DOOM", "WAD", true},
      {"doom?.wad", "DOOM2", "WAD", true},
      {"doom?.wad", "DOOM21", "WAD", false},
      {"????????.???", "E1", "WAD", true},
      {"????????.???", "MAPS", "", true},
      {"*.w??", "DOOM", "W", true},
      {"d?o?m.wad", "DOM", "WAD", false},
      {"doom", "DOOM", "WAD", true},
      {"doom.", "DOOM", "WAD", false},
      {"*1.wad", "FREEDO~1", "WAD", true},
      {"freedo~1.wad", "FREEDO~1", "WAD", true},
      {"*.wad      ", "DOOM", "WAD", true},
      {"*.w?d", "DOOM", "WAD", true},
      {"*;touch X", "DOOM", "WAD", false},
      {"*|X", "DOOM", "WAD", false},
      {"$(X)", "DOOM", "WAD", false},
      {"*.wad>x", "DOOM", "WAD", false},
      {"*.", ".", "", true},
      {"*.", "..", "", true},
      {"*.wad", "..", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name, c.extension), c.matches)
        << "'" << c.pattern << "' against " << c.name << "." << c.extension;
  }
}

// In "/a/../../b" the first ".." takes out "a" and the second finds nothing left, so the path
// stays at the root and gives "/b". A slash at the end goes too, unless it is the whole path.
TEST(DosNames, NormalisePathTakesOutDotsAndRepeatedSlashes) {
  const struct {
    const char* path;
    const char* normal;
  } cases[] = {
      {"/", "/"},         {"/..", "/"},         {"/a/b/../c", "/a/c"},
      {"/a//b/", "/a/b"}, {"/a/./b/.", "/a/b"}, {"/a/../../b", "/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalisePath(c.path), c.normal) << c.path;
}

class ResolveDosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.File("freedoom1.wad");
    folder.File("Mixed.WAD");
    folder.File("twin.wad");
    folder.File("TWIN.WAD");
    folder.File(".hidden.wad");
    folder.Folder("Levels");
    folder.File("Levels/e1.wad");
  }
  std::string In(const std::string& name) const { return folder / name; }
  TempFolder folder;
};

// An exact name wins over everything, then a single match without regard to case, then the alias.
// A name that matches nothing comes back as it was typed, case included. Hidden files can be
// reached by name although listings leave them out.
TEST_F(ResolveDosPathTest, ExactThenCaseThenAlias) {
  const struct {
    const char* name;
    const char* resolved;  // relative to the folder
  } cases[] = {
      {"freedoom1.wad", "freedoom1.wad"},
      {"FREEDOOM1.WAD", "freedoom1.wad"},
      {"FREEDO~1.WAD", "freedoom1.wad"},
      {"freedo~1.wad", "freedoom1.wad"},
      {"mixed.wad", "Mixed.WAD"},
      {"twin.wad", "twin.wad"},
      {"TWIN.WAD", "TWIN.WAD"},
      // Two names differ from it only in case: the listed 8.3 names decide.
      {"Twin.Wad", "TWIN.WAD"},
      {"TWIN~1.WAD", "twin.wad"},
      {".hidden.wad", ".hidden.wad"},
      {"new.wad", "new.wad"},
      {"NEW.WAD", "NEW.WAD"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ResolveDosPath(folder.Path(), c.name), In(c.resolved)) << c.name;
}

TEST_F(ResolveDosPathTest, BlanksAtTheEndsAndBeforeTheDotAreDropped) {
  EXPECT_EQ(ResolveDosPath(folder.Path(), "FREEDO~1.WAD    "), In("freedoom1.wad"));
  EXPECT_EQ(ResolveDosPath(folder.Path(), "  Mixed    .WAD"), In("Mixed.WAD"));
  EXPECT_EQ(ResolveDosPath(folder.Path(), "MIXED   .WAD  "), In("Mixed.WAD"));
  // Blanks inside a name are part of it.
  folder.File("my maps.wad");
  EXPECT_EQ(ResolveDosPath(folder.Path(), "my maps.wad "), In("my maps.wad"));
  EXPECT_EQ(ResolveDosPath(folder.Path(), "MYMAPS~1.WAD"), In("my maps.wad"));
}

// Each part of a path is looked up in turn, so a folder may be given in another case and the file
// in it by its alias. A path of blanks means the directory itself, and ".." at the root stays
// there.
TEST_F(ResolveDosPathTest, PathsWithEitherSeparator) {
  EXPECT_EQ(ResolveDosPath(folder.Path(), "LEVELS\\E1.WAD"), In("Levels/e1.wad"));
  EXPECT_EQ(ResolveDosPath(folder.Path(), "levels/e1.wad"), In("Levels/e1.wad"));
  EXPECT_EQ(ResolveDosPath(In("Levels"), "..\\FREEDO~1.WAD"), In("freedoom1.wad"));
  EXPECT_EQ(ResolveDosPath(In("Levels"), ".."), folder.Path());
  EXPECT_EQ(ResolveDosPath(folder.Path(), "levels\\"), In("Levels"));
  EXPECT_EQ(ResolveDosPath(folder.Path(), "   "), folder.Path());
  EXPECT_EQ(ResolveDosPath(folder.Path(), "\\"), "/");
  EXPECT_EQ(ResolveDosPath(folder.Path(), "\\.."), "/");
  // An empty first part starts at the root, whatever the directory.
  std::string backslashed = In("LEVELS\\E1.WAD");
  // With its first slash turned round as well, the path is still absolute, so "/nowhere" plays no
  // part in the result.
  for (char& c : backslashed) c = c == '/' ? '\\' : c;
  EXPECT_EQ(ResolveDosPath("/nowhere", backslashed), In("Levels/e1.wad"));
}

// A link counts as what it points to, so link.wad shows the 1234 bytes of b.wad and the dangling
// one is dropped. The pipe is neither a file nor a folder and is left out, as are names that begin
// with a dot.
TEST(DosNames, DirectoryEntriesAreRegularFilesAndFoldersOnly) {
  TempFolder folder;
  folder.File("b.wad", std::string(1234, 'b'));
  folder.File("a.wad", "aa");
  folder.File("DOOM2.WAD");
  folder.File("DOOM.WAD");
  folder.File(".profile");
  folder.Folder("maps");
  folder.Folder(".git");
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  ASSERT_EQ(symlink((folder / "b.wad").c_str(), (folder / "link.wad").c_str()), 0);
  ASSERT_EQ(symlink((folder / "gone").c_str(), (folder / "dangling.wad").c_str()), 0);

  std::vector<std::string> shown;
  for (const DosEntry& entry : ReadDosDirectory(folder.Path())) {
    // A folder gets a backslash in place of a size, so one comparison checks kind, size and order
    // together. The files made without a text show a size of 1.
    shown.push_back(entry.ShortName() +
                    (entry.isDirectory ? "\\" : ":" + std::to_string(entry.size)));
  }
  // Sorted by name, then extension: DOOM before DOOM2.
  EXPECT_EQ(shown, (std::vector<std::string>{"A.WAD:2", "B.WAD:1234", "DOOM.WAD:1", "DOOM2.WAD:1",
                                             "LINK.WAD:1234", "MAPS\\"}));
  // A missing folder gives an empty list, the same as a folder with nothing to show. Callers that
  // need to tell them apart have IsDirectory.
  EXPECT_TRUE(ReadDosDirectory(folder / "missing").empty());
  EXPECT_TRUE(IsDirectory(folder / "maps"));
  EXPECT_FALSE(IsDirectory(folder / "a.wad"));
  EXPECT_FALSE(IsDirectory(folder / "missing"));
}

}  // namespace
}  // namespace cairnmill

// A pack from a slot file in the real terminal: every slot of the file built, the same
// bytes as cairnmill-build writes from it, the Doom II table and its prompts, names cut to
// their cells, and the output beside the slot file wherever the tool was started.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "e2e/tool_session.h"
#include "prompts/words_page.h"
#include "support/deutex_fixture.h"
#include "support/run_program.h"
#include "support/temp_folder.h"
#include "support/wad_reader.h"
#include "wad/pack/pack_words.h"

namespace cairnmill::e2e {
namespace {

namespace fs = std::filesystem;
using cairnmill::testing::ReadFile;
using cairnmill::testing::WriteFile;

constexpr const char* kGames = "/usr/share/games/doom/";

class SlotPackTest : public ToolSession {
 protected:
  void SetUp() override {
    for (const char* wad : {"freedoom1.wad", "freedoom2.wad", "freedm.wad"}) {
      ASSERT_TRUE(fs::exists(std::string(kGames) + wad)) << "install Debian's freedoom package";
    }
  }

  // The game's file in the folder under another name, as a user's copy would be.
  void Link(const std::string& wad, const fs::path& as) {
    fs::create_symlink(std::string(kGames) + wad, as);
  }

  // cairnmill-build on the same slot file, run in its folder, its PWAD at `output`; what
  // it says, each line without the program's name.
  std::vector<std::string> BatchBuild(const fs::path& slotFile, const fs::path& output) {
    const cairnmill::testing::ProgramResult built = cairnmill::testing::RunProgram(
        {cairnmill::testing::BuildTool(), "--slots", slotFile.filename(), "-o", output},
        cairnmill::testing::ProgramOptions(slotFile.parent_path()));
    EXPECT_EQ(built.status, 0) << built.err;
    std::vector<std::string> words;
    size_t at = 0;
    for (size_t end; (end = built.err.find('\n', at)) != std::string::npos; at = end + 1) {
      const std::string line = built.err.substr(at, end - at);
      const std::string prefix = "cairnmill-build: ";
      words.push_back(line.starts_with(prefix) ? line.substr(prefix.size()) : line);
    }
    return words;
  }

  // What the batch tool says, as the interactive tool words it: the slot file's keys for
  // the batch tool's flags.
  static std::vector<std::string> AsTheToolSaysIt(const std::vector<std::string>& words) {
    std::vector<std::string> said;
    for (const std::string& line : words) said.push_back(pack::InSlotFileWords(line));
    return said;
  }

  // The page after a Save shows what the batch tool said, in its words, a page of them;
  // a key then gives the main screen.
  void ExpectWordsPage(const std::vector<std::string>& words) {
    ASSERT_FALSE(words.empty());
    ASSERT_TRUE(session_->WaitForText("What the build said")) << session_->Text();
    ExpectAt(19, 28, "Press any key to continue");
    const std::vector<std::string> lines = PageWords(AsTheToolSaysIt(words)).front();
    const Screen page = session_->Capture();
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(page.RowText(7 + static_cast<int>(i), 7, static_cast<int>(lines[i].size())),
                lines[i]);
    }
    session_->SendKeys({"Enter"});
    ExpectResting();
  }

  // File, Save pWad..., then the main screen at rest again.
  void Save() {
    session_->SendText("F");
    ExpectAt(3, 3, " Set pWad...    ");
    session_->SendText("s");
  }

  // Waits until the file exists and no longer changes between two looks.
  bool WaitForFile(const fs::path& path) {
    std::string last;
    return session_->WaitFor([&](const Screen&) {
      if (!fs::exists(path)) return false;
      const std::string now = ReadFile(path);
      const bool same = !now.empty() && now == last;
      last = now;
      return same;
    });
  }

  // The same bytes, said briefly when they differ.
  static ::testing::AssertionResult SameBytes(const fs::path& a, const fs::path& b) {
    const std::string left = ReadFile(a);
    const std::string right = ReadFile(b);
    if (left == right) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " (" << left.size() << " bytes) differs from " << b
                                         << " (" << right.size() << " bytes)";
  }

  cairnmill::testing::TempFolder folder_;
};

// The slot file of the issue: two Doom slots, a Doom II slot the table cannot show, and
// E3M9 from freedoom1's E4M1. Every slot is built, as cairnmill-build builds them.
TEST_F(SlotPackTest, AMixedSlotFileIsBuiltWholeAsTheBatchToolBuildsIt) {
  Link("freedoom1.wad", folder_ / "freedoom1.wad");
  Link("freedoom2.wad", folder_ / "freedoom2.wad");
  const std::string pack =
      "output = pack.wad\n"
      "E1M1=freedoom1.wad\n"
      "E1M2=freedoom1.wad\n"
      "MAP01=freedoom2.wad\n"
      "E3M9=freedoom1.wad:E4M1\n";
  WriteFile(folder_ / "pack.txt", pack);
  StartIn(folder_.Path(), {"--slots", "pack.txt"});
  ExpectAt(9, 15, "freedoom1.wad");
  ExpectAt(10, 15, "freedoom1.wad");
  ExpectAt(17, 55, "freedoom1.wad");  // E3M9, from E4M1
  ExpectAt(19, 6, " + 1 slot of pack.txt not shown ");
  const Screen panel = session_->Capture();
  for (int column = 6; column <= 74; ++column) ExpectColours(panel, 19, column, 15, 1);

  Save();
  ASSERT_TRUE(WaitForFile(folder_ / "pack.wad")) << session_->Text();
  const std::vector<std::string> said = BatchBuild(folder_ / "pack.txt", folder_ / "batch.wad");
  ExpectWordsPage(said);  // E3M9 from E4M1 has no way back
  EXPECT_TRUE(SameBytes(folder_ / "pack.wad", folder_ / "batch.wad"));
  const auto parsed = cairnmill::testing::ParseWad(ReadFile(folder_ / "pack.wad"));
  for (const char* level : {"E1M1", "E1M2", "E3M9", "MAP01"}) {
    EXPECT_TRUE(cairnmill::testing::LastLevel(parsed, level)) << level;
  }
  EXPECT_EQ(ReadFile(folder_ / "pack.txt"), pack);
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// MAP01-MAP32 from freedoom2 and freedm: the Doom II table's 32 cells, a map replaced
// through the two-digit prompts, and the pack the batch tool writes from the file written
// back.
TEST_F(SlotPackTest, ADoom2SlotFileFillsTheDoom2Table) {
  Link("freedoom2.wad", folder_ / "freedoom2.wad");
  Link("freedm.wad", folder_ / "freedm.wad");
  std::string pack = "output = dm.wad\n";
  for (int map = 1; map <= 32; ++map) {
    char line[64];
    std::snprintf(line, sizeof line, "MAP%02d=%s\n", map,
                  map <= 16 ? "freedoom2.wad" : "freedm.wad");
    pack += line;
  }
  WriteFile(folder_ / "pack.txt", pack);
  StartIn(folder_.Path(), {"--slots", "pack.txt"});
  ExpectAt(8, 7, "MAP01-08         MAP09-16         MAP17-24         MAP25-32");
  for (int map = 1; map <= 32; ++map) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "%02d %-13s", map, map <= 16 ? "freedoom2.wad" : "freedm.wad");
    ExpectAt(9 + (map - 1) % 8, 7 + 17 * ((map - 1) / 8), cell);
  }
  ExpectAt(19, 6, std::string(69, ' '));  // every slot shown

  // MAP05 from freedm's MAP20, through the dialog and the map prompts.
  session_->SendKeys({"M-p"});
  ExpectAt(3, 9, " Add a pWad...     ");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "FREEDM.WAD");
  session_->SendKeys({"Tab", "Enter"});
  ExpectAt(5, 16, "Compiled Wad MAPxx");
  ExpectAt(7, 7, "Map (01-32):     ");
  session_->SendText("4");  // no map 40 or up: ignored
  session_->SendText("0");
  ExpectAt(7, 20, " 0  ");
  session_->SendKeys({"BSpace"});
  session_->SendText("05");
  ExpectAt(5, 16, "Loading Wad MAPxx");
  ExpectAt(7, 7, "Map (01-99):     ");
  session_->SendText("20");
  ExpectAt(13, 7, "05 FREEDM.WAD    ");
  Save();
  ASSERT_TRUE(session_->WaitFor([&](const Screen&) {
    return ReadFile(folder_ / "pack.txt").find("MAP05=freedm.wad:MAP20\n") != std::string::npos;
  })) << ReadFile(folder_ / "pack.txt");
  ASSERT_TRUE(WaitForFile(folder_ / "dm.wad"));
  const std::vector<std::string> said = BatchBuild(folder_ / "pack.txt", folder_ / "batch.wad");
  if (said.empty()) {
    ExpectResting();
  } else {
    ExpectWordsPage(said);
  }
  EXPECT_TRUE(SameBytes(folder_ / "dm.wad", folder_ / "batch.wad"));
  const auto parsed = cairnmill::testing::ParseWad(ReadFile(folder_ / "dm.wad"));
  for (int map = 1; map <= 32; ++map) {
    char name[8];
    std::snprintf(name, sizeof name, "MAP%02d", map);
    EXPECT_TRUE(cairnmill::testing::LastLevel(parsed, name)) << name;
  }
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// --game chooses the table: Doom II on an empty start, and Doom for a Doom II slot file,
// whose slots the table cannot show are then counted.
TEST_F(SlotPackTest, GameChoosesTheTable) {
  StartIn(folder_.Path(), {"--game", "doom2"});
  ExpectAt(8, 7, "MAP01-08         MAP09-16");
  ExpectAt(9, 7, "01    <none>     09    <none>");
  ExpectAt(6, 20, "Current WAD:<untitled>");
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();

  WriteFile(folder_ / "pack.txt", "MAP01=a.wad\nMAP02=a.wad\n");
  StartIn(folder_.Path(), {"--slots", "pack.txt", "--game=doom"});
  ExpectAt(8, 7, "Mission↓");
  ExpectAt(9, 15, "   <none>");
  ExpectAt(19, 7, "+ 2 slots of pack.txt not shown");
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// Names longer than their cells in all three columns, and an output name longer than its
// field: each cut with », nothing written over the next column, the frame or the shadow.
TEST_F(SlotPackTest, LongNamesStayInTheirCells) {
  const std::string longName = "my-first-episode-of-levels.wad";  // 30 characters
  Link("freedoom1.wad", folder_ / longName);
  std::string pack = "output = a-pack-whose-name-is-much-longer-than-its-field-ever-was.wad\n";
  for (const char* slot : {"E1M1", "E2M1", "E3M1", "E3M2"})
    pack += std::string(slot) + "=" + longName + "\n";
  WriteFile(folder_ / "pack.txt", pack);
  StartIn(folder_.Path(), {"--slots", "pack.txt"});
  const std::string cut = longName.substr(0, 19) + "»";
  ExpectAt(9, 15, cut + cut + cut + "║░░");
  ExpectAt(10, 55, cut + "║░░");
  ExpectAt(11, 55, "   <none>           ║");
  const std::string output = "a-pack-whose-name-is-much-longer-than-its-field-ever-was.wad";
  ExpectAt(6, 20, "Current WAD:" + output.substr(0, 42) + "»║░░");
  ExpectResting();
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// Started in another folder than the slot file's, and the dialog in a third: the output
// goes beside the slot file as its output line says, and the line stays as written.
TEST_F(SlotPackTest, TheOutputGoesBesideTheSlotFileWhereverTheToolIs) {
  fs::create_directories(folder_ / "pack");
  fs::create_directories(folder_ / "elsewhere");
  fs::create_directories(folder_ / "maps");
  Link("freedoom1.wad", folder_ / "maps/freedoom1.wad");
  const std::string pack = "output = pack.wad\nE1M1=../maps/freedoom1.wad:E1M2\n";
  WriteFile(folder_ / "pack/pack.txt", pack);
  StartIn(folder_ / "elsewhere", {"--slots", "../pack/pack.txt"});
  ExpectAt(6, 20, "Current WAD:pack.wad ");
  ExpectAt(9, 15, "freedoom1.wad");

  // The dialog goes up and into maps through its Files list, and takes E2M3 from there.
  session_->SendKeys({"M-p"});
  ExpectAt(3, 9, " Add a pWad...     ");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "..\\         ");
  session_->SendKeys({"Tab", "Enter"});
  ExpectAt(10, 14, "MAPS\\       ");
  session_->SendKeys({"Down", "Down", "Enter"});
  ExpectAt(8, 14, "FREEDO~1.WAD");
  session_->SendKeys({"Enter"});  // the first entry is selected in a folder entered
  ExpectAt(5, 16, "Compiled Wad ExMy");
  session_->SendText("23");
  ExpectAt(5, 17, "Loading Wad ExMy");
  session_->SendText("13");
  ExpectAt(11, 35, "FREEDO~1.WAD");
  Save();
  ASSERT_TRUE(WaitForFile(folder_ / "pack/pack.wad")) << session_->Text();
  EXPECT_FALSE(fs::exists(folder_ / "elsewhere/pack.wad"));
  EXPECT_FALSE(fs::exists(folder_ / "maps/pack.wad"));
  // A file outside the slot file's folder is written by its whole path.
  EXPECT_EQ(ReadFile(folder_ / "pack/pack.txt"),
            pack + "E2M3=" + (folder_ / "maps/freedoom1.wad") + ":E1M3\n");
  const std::vector<std::string> said =
      BatchBuild(folder_ / "pack/pack.txt", folder_ / "batch.wad");
  ExpectWordsPage(said);  // E2M3's secret exit
  EXPECT_TRUE(SameBytes(folder_ / "pack/pack.wad", folder_ / "batch.wad"));
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// E1M8 moved to E2M9: the slot's rules are not the level's, and the page says so in the
// batch tool's words; a longer list goes a page at a time.
TEST_F(SlotPackTest, TheWarningsOfASaveAreShownOnAPage) {
  Link("freedoom1.wad", folder_ / "freedoom1.wad");
  WriteFile(folder_ / "pack.txt", "output = boss.wad\nE2M9=freedoom1.wad:E1M8\n");
  StartIn(folder_.Path(), {"--slots", "pack.txt"});
  Save();
  ASSERT_TRUE(WaitForFile(folder_ / "boss.wad")) << session_->Text();
  const std::vector<std::string> said = BatchBuild(folder_ / "pack.txt", folder_ / "batch.wad");
  ASSERT_FALSE(said.empty());
  EXPECT_NE(said[0].find("needs the E1M8 rule"), std::string::npos) << said[0];
  ExpectAt(5, 30, "What the build said");
  ExpectWordsPage(said);
  EXPECT_TRUE(SameBytes(folder_ / "boss.wad", folder_ / "batch.wad"));
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();

  WriteFile(folder_ / "many.txt",
            "output = many.wad\n"
            "E2M9=freedoom1.wad:E1M8\n"
            "E3M9=freedoom1.wad:E2M8\n"
            "E1M9=freedoom1.wad:E3M8\n"
            "E1M1=freedoom1.wad:E4M8\n"
            "E1M2=freedoom1.wad:E4M6\n"
            "E3M3=freedoom1.wad:E1M9\n");
  StartIn(folder_.Path(), {"--slots", "many.txt"});
  Save();
  ASSERT_TRUE(WaitForFile(folder_ / "many.wad")) << session_->Text();
  const std::vector<std::vector<std::string>> pages =
      PageWords(AsTheToolSaysIt(BatchBuild(folder_ / "many.txt", folder_ / "batch.wad")));
  ASSERT_GT(pages.size(), 1u);
  const auto title = [&pages](size_t page) {
    return "What the build said (" + std::to_string(page) + "/" + std::to_string(pages.size()) +
           ")";
  };
  // Each page as the batch tool's words fill it, every line in its place.
  for (size_t page = 1; page <= pages.size(); ++page) {
    ASSERT_TRUE(session_->WaitForText(title(page))) << session_->Text();
    const std::vector<std::string>& lines = pages[page - 1];
    for (size_t i = 0; i < lines.size(); ++i) ExpectAt(7 + static_cast<int>(i), 7, lines[i]);
    ExpectAt(19, 28, "Press any key to continue");
    session_->SendKeys({"Enter"});
  }
  ExpectResting();
  EXPECT_TRUE(SameBytes(folder_ / "many.wad", folder_ / "batch.wad"));
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// A slot file whose output is its own source: the Save refuses it as cairnmill-build does,
// with the "Can't write" window, and the source and the slot file stay as they were.
TEST_F(SlotPackTest, ASlotFileWhoseOutputIsItsSourceKeepsTheSource) {
  Link("freedoom1.wad", folder_ / "freedoom1.wad");
  const cairnmill::testing::ProgramResult made = cairnmill::testing::RunProgram(
      {cairnmill::testing::BuildTool(), "-o", "mine.wad", "E1M1=freedoom1.wad:E1M4"},
      cairnmill::testing::ProgramOptions(folder_.Path()));
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string mine = ReadFile(folder_ / "mine.wad");
  const std::string pack = "output = mine.wad\nE1M1=mine.wad\n";
  WriteFile(folder_ / "self.txt", pack);
  StartIn(folder_.Path(), {"--slots", "self.txt"});
  Save();
  ExpectAt(14, 12, "Error: Can't write pWad!");
  EXPECT_EQ(ReadFile(folder_ / "mine.wad"), mine);
  EXPECT_EQ(ReadFile(folder_ / "self.txt"), pack);
  session_->SendKeys({"Enter"});
  ExpectResting();
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
  EXPECT_EQ(ReadFile(folder_ / "mine.wad"), mine);
}

// A slot file with CRLF line ends, saved with nothing changed: the pack is built and the
// file is byte for byte as it was.
TEST_F(SlotPackTest, ACrlfSlotFileSavedUnchangedKeepsItsBytes) {
  Link("freedoom1.wad", folder_ / "freedoom1.wad");
  const std::string pack = "# kept as it is\r\n\r\noutput = crlf.wad\r\nE1M1 = freedoom1.wad\r\n";
  WriteFile(folder_ / "crlf.txt", pack);
  StartIn(folder_.Path(), {"--slots", "crlf.txt"});
  Save();
  ASSERT_TRUE(WaitForFile(folder_ / "crlf.wad")) << session_->Text();
  ExpectResting();
  EXPECT_EQ(ReadFile(folder_ / "crlf.txt"), pack);
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
  EXPECT_EQ(ReadFile(folder_ / "crlf.txt"), pack);
}

// All 27 slots, each from another of freedoom1's levels: every page holds whole warnings,
// the batch tool's, and each page is as their paging fills it.
TEST_F(SlotPackTest, TwentySevenShuffledSlotsArePagedWhole) {
  Link("freedoom1.wad", folder_ / "freedoom1.wad");
  std::string pack = "output = shuffled.wad\n";
  for (int slot = 0; slot < 27; ++slot) {
    const int from = (slot * 10 + 7) % 27;  // a shuffle of the 27: 10 and 27 share no factor
    pack += "E" + std::to_string(slot / 9 + 1) + "M" + std::to_string(slot % 9 + 1) +
            "=freedoom1.wad:E" + std::to_string(from / 9 + 1) + "M" + std::to_string(from % 9 + 1) +
            "\n";
  }
  WriteFile(folder_ / "shuffled.txt", pack);
  StartIn(folder_.Path(), {"--slots", "shuffled.txt"});
  Save();
  ASSERT_TRUE(WaitForFile(folder_ / "shuffled.wad")) << session_->Text();
  const std::vector<std::vector<std::string>> pages =
      PageWords(AsTheToolSaysIt(BatchBuild(folder_ / "shuffled.txt", folder_ / "batch.wad")));
  ASSERT_GT(pages.size(), 2u);
  for (size_t page = 1; page <= pages.size(); ++page) {
    const std::string title =
        "What the build said (" + std::to_string(page) + "/" + std::to_string(pages.size()) + ")";
    ASSERT_TRUE(session_->WaitForText(title)) << session_->Text();
    const std::vector<std::string>& lines = pages[page - 1];
    // A page ends where a warning ends: the next page begins one.
    if (page < pages.size()) {
      EXPECT_FALSE(pages[page].front().starts_with("  ")) << page;
    }
    for (size_t i = 0; i < lines.size(); ++i) ExpectAt(7 + static_cast<int>(i), 7, lines[i]);
    for (size_t i = lines.size(); i < 11; ++i)
      ExpectAt(7 + static_cast<int>(i), 7, std::string(67, ' '));
    session_->SendKeys({"Enter"});
  }
  ExpectResting();
  EXPECT_TRUE(SameBytes(folder_ / "shuffled.wad", folder_ / "batch.wad"));
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// Without a slot file: E1M9 filled from E3M8 through the dialog and the prompts, and the
// page says what the batch tool says of the same slot, its boss warning first.
TEST_F(SlotPackTest, APlainSaveSaysTheSlotRulesAsTheBatchToolDoes) {
  Link("freedoom1.wad", folder_ / "freedoom1.wad");
  StartIn(folder_.Path());
  session_->SendKeys({"M-p"});
  ExpectAt(3, 9, " Add a pWad...     ");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "FREEDO~1.WAD");
  session_->SendKeys({"Tab", "Enter"});
  ExpectAt(5, 16, "Compiled Wad ExMy");
  session_->SendText("19");
  ExpectAt(5, 17, "Loading Wad ExMy");
  session_->SendText("38");
  ExpectAt(17, 15, "FREEDO~1.WAD");
  session_->SendText("F");
  ExpectAt(3, 3, " Set pWad...    ");
  session_->SendText("p");
  ExpectAt(5, 16, "Compiled Wad Name");
  session_->SendText("boss");
  session_->SendKeys({"Enter"});
  Save();
  ASSERT_TRUE(session_->WaitForText("What the build said")) << session_->Text();
  const cairnmill::testing::ProgramResult batch = cairnmill::testing::RunProgram(
      {cairnmill::testing::BuildTool(), "-o", "batch.wad", "E1M9=freedoom1.wad:E3M8"},
      cairnmill::testing::ProgramOptions(folder_.Path()));
  ASSERT_EQ(batch.status, 0) << batch.err;
  std::vector<std::string> words;
  for (size_t at = 0, end; (end = batch.err.find('\n', at)) != std::string::npos; at = end + 1)
    words.push_back(batch.err.substr(at + 17, end - at - 17));  // after "cairnmill-build: "
  ASSERT_GE(words.size(), 3u) << batch.err;
  EXPECT_NE(words[0].find("E1M9 (freedoom1.wad:E3M8)"), std::string::npos) << words[0];
  ExpectWordsPage(words);
  EXPECT_TRUE(SameBytes(folder_ / "boss.WAD", folder_ / "batch.wad"));
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

// A slot file that carries its levels' resources, renames a clash and writes UMAPINFO: the
// interactive Save writes what cairnmill-build writes, its page tells the rename, and both
// engines play the pack.
TEST_F(SlotPackTest, AResourcePackWithUmapinfoPlaysInBothEngines) {
  const std::string chocolate = "/usr/games/chocolate-doom";
  const std::string dsda = "/usr/games/dsda-doom";
  ASSERT_EQ(access(chocolate.c_str(), X_OK), 0) << "install Debian's chocolate-doom";
  ASSERT_EQ(access(dsda.c_str(), X_OK), 0) << "install Debian's dsda-doom";
  cairnmill::testing::DeutexWorkshop workshop(folder_.Path());
  if (!workshop.Installed()) GTEST_SKIP() << workshop.Problem();
  // A level of its own textures, flat and track, as a modder makes it.
  workshop.Build(
      {"mod.wad", "MAP01", "CMTEXA", "CMPATA", "ag128_1", "CMFLATA", "aqf001", "D_STALKS"});
  ASSERT_TRUE(workshop.Ok()) << workshop.Problem();
  // Another whose texture of the same name is made otherwise.
  workshop.Build({"mod2.wad", "MAP02", "CMTEXA", "CMPATB", "amod1", "CMFLATB", "aqf002", ""});
  ASSERT_TRUE(workshop.Ok()) << workshop.Problem();
  Link("freedoom2.wad", folder_ / "freedoom2.wad");
  const std::string pack =
      "output = res.wad\n"
      "iwad = freedoom2.wad\n"
      "resources = yes\n"
      "umapinfo = yes\n"
      "rename-clashes = yes\n"
      "MAP01=mod.wad:MAP01:\"Made Here\"\n"
      "MAP02=mod2.wad:MAP02\n"
      "MAP03=freedoom2.wad:MAP03\n";
  WriteFile(folder_ / "pack.txt", pack);
  StartIn(folder_.Path(), {"--slots", "pack.txt"});
  ExpectAt(9, 7, "01 mod.wad      ");
  Save();
  ASSERT_TRUE(WaitForFile(folder_ / "res.wad")) << session_->Text();
  BatchBuild(folder_ / "pack.txt", folder_ / "batch.wad");
  // The batch tool does not print what it renamed; the page does.
  ASSERT_TRUE(session_->WaitForText("What the build said")) << session_->Text();
  EXPECT_TRUE(session_->WaitForText("MAP02 (mod2.wad:MAP02): texture CMTEXA is"))
      << session_->Text();
  session_->SendKeys({"Enter"});
  ExpectResting();
  EXPECT_TRUE(SameBytes(folder_ / "res.wad", folder_ / "batch.wad"));
  const auto parsed = cairnmill::testing::ParseWad(ReadFile(folder_ / "res.wad"));
  std::vector<std::string> names;
  for (const auto& entry : parsed.entries) names.push_back(entry.Name());
  for (const char* lump : {"UMAPINFO", "TEXTURE1", "PNAMES", "CMPATA", "CMFLATA"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), lump), names.end()) << lump;
  }
  EXPECT_EQ(ReadFile(folder_ / "pack.txt"), pack);
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();

  // Each engine without sound or window, stopped after a few seconds: still running then
  // means the level loaded.
  const auto play = [&](const std::string& engine, const std::vector<std::string>& how,
                        const char* map) {
    cairnmill::testing::TempFolder home;
    std::vector<std::string> argv = {engine,     "-iwad",    std::string(kGames) + "freedoom2.wad",
                                     "-nosound", "-nomusic", "-warp",
                                     map};
    argv.insert(argv.end(), how.begin(), how.end());
    return cairnmill::testing::RunProgram(
        argv, cairnmill::testing::ProgramOptions(
                  folder_.Path(),
                  {"HOME=" + home.Path(), "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"}, 4));
  };
  struct Run {
    std::string what;
    std::future<cairnmill::testing::ProgramResult> result;
  };
  std::vector<Run> runs;
  for (const char* map : {"1", "2", "3"}) {
    runs.push_back({std::string("chocolate-doom -merge, map ") + map,
                    std::async(std::launch::async, play, chocolate,
                               std::vector<std::string>{"-merge", "res.wad"}, map)});
    runs.push_back({std::string("dsda-doom -file, map ") + map,
                    std::async(std::launch::async, play, dsda,
                               std::vector<std::string>{"-file", "res.wad"}, map)});
  }
  for (Run& run : runs) {
    const cairnmill::testing::ProgramResult result = run.result.get();
    EXPECT_EQ(result.status, 128 + SIGALRM) << run.what << "\n" << result.out << result.err;
    EXPECT_EQ((result.out + result.err).find("not found"), std::string::npos) << run.what;
    EXPECT_EQ((result.out + result.err).find("rror"), std::string::npos) << run.what;
  }
}

}  // namespace
}  // namespace cairnmill::e2e

// The whole job in a real terminal: cairnmill in tmux, driven from the keyboard as a user
// would, from an empty table to a written PWAD, with the pages and the dialog on the way.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e/tool_session.h"
#include "support/temp_folder.h"
#include "support/wad_reader.h"

namespace cairnmill::e2e {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFreedoom = "/usr/share/games/doom/freedoom1.wad";

// A WAD read whole by the tests' own parser: its directory, and each lump's bytes.
struct Wad {
  cairnmill::testing::ParsedWad parsed;
  std::string bytes;

  static Wad Read(const fs::path& path) {
    Wad wad;
    wad.bytes = cairnmill::testing::ReadFile(path);
    EXPECT_NO_THROW(wad.parsed = cairnmill::testing::ParseWad(wad.bytes)) << path;
    return wad;
  }
  const std::vector<cairnmill::testing::ParsedEntry>& Entries() const { return parsed.entries; }
  std::string Name(size_t index) const { return parsed.entries[index].Name(); }
  std::string Lump(size_t index) const {
    return cairnmill::testing::LumpBytes(bytes, parsed.entries[index]);
  }
  // The lumps of a level after its marker.
  std::vector<size_t> LevelLumps(const std::string& level) const {
    std::vector<size_t> lumps;
    if (const auto found = cairnmill::testing::LastLevel(parsed, level)) {
      for (size_t i = found->marker + 1; i < found->end; ++i) lumps.push_back(i);
    }
    return lumps;
  }
};

class WholeJobTest : public ToolSession {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::exists(kFreedoom)) << "install Debian's freedoom package";
    fs::copy_file(kFreedoom, folder_ / "freedoom1.wad");
  }

  void Start(const std::vector<std::string>& arguments = {}) { StartIn(folder_.Path(), arguments); }

  // The written PWAD: each level's marker under its slot name, then the source level's
  // lumps, byte for byte.
  void ExpectThePack() {
    ASSERT_TRUE(fs::exists(folder_ / "mypack.WAD")) << session_->Text();
    const Wad source = Wad::Read(folder_ / "freedoom1.wad");
    const Wad output = Wad::Read(folder_ / "mypack.WAD");
    EXPECT_EQ(output.parsed.magic, "PWAD");
    const struct { std::string target, source; } levels[] = {{"E1M1", "E1M2"}, {"E2M3", "E1M3"}};
    size_t at = 0;
    for (const auto& level : levels) {
      SCOPED_TRACE(level.target);
      ASSERT_LT(at, output.Entries().size());
      EXPECT_EQ(output.Name(at), level.target);
      EXPECT_EQ(output.Entries()[at].size, 0);
      const std::vector<size_t> lumps = source.LevelLumps(level.source);
      ASSERT_FALSE(lumps.empty());
      EXPECT_EQ(source.Name(lumps.back()), "BLOCKMAP");
      for (const size_t lump : lumps) {
        ++at;
        ASSERT_LT(at, output.Entries().size());
        EXPECT_EQ(output.Name(at), source.Name(lump));
        EXPECT_TRUE(output.Lump(at) == source.Lump(lump)) << output.Name(at);
      }
      ++at;
    }
    EXPECT_EQ(at, output.Entries().size());
    EXPECT_EQ(output.bytes.size(),
              size_t(output.parsed.directoryOffset) + output.Entries().size() * 16);
  }

  // Alt+P, Enter: the dialog lists the WAD under its 8.3 alias; Tab and Enter choose it,
  // then the two prompts are answered ("11", "12": into E1M1 from E1M2).
  void AddFreedoomLevel(const std::string& target, const std::string& source) {
    session_->SendKeys({"M-p"});
    ExpectAt(3, 9, " Add a pWad...     ");
    session_->SendKeys({"Enter"});
    ExpectAt(8, 14, "FREEDO~1.WAD");
    session_->SendKeys({"Tab", "Enter"});
    ExpectAt(5, 16, "Compiled Wad ExMy");
    session_->SendText(target);
    ExpectAt(5, 17, "Loading Wad ExMy");
    session_->SendText(source);
  }

  testing::TempFolder folder_;
};

TEST_F(WholeJobTest, FromAnEmptyTableToAWrittenPwad) {
  Start();
  AddFreedoomLevel("11", "12");  // E1M1 of the new PWAD is freedoom's E1M2
  ExpectAt(9, 15, "FREEDO~1.WAD");

  // A second slot by typing the alias in lower case and without its extension.
  session_->SendKeys({"M-p"});
  ExpectAt(3, 9, " Add a pWad...     ");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "FREEDO~1.WAD");
  ClearNameField();
  session_->SendText("freedo~1");
  session_->SendKeys({"Enter"});
  ExpectAt(5, 16, "Compiled Wad ExMy");
  session_->SendText("23");
  ExpectAt(5, 17, "Loading Wad ExMy");
  session_->SendText("13");  // E2M3 is freedoom's E1M3
  ExpectAt(11, 35, "freedo~1    ");

  // File, Set pWad..., a name with blanks around it; then File, Save pWad....
  session_->SendText("F");
  ExpectAt(3, 3, " Set pWad...    ");
  session_->SendText("p");
  ExpectAt(5, 16, "Compiled Wad Name");
  session_->SendText("  mypack  ");
  session_->SendKeys({"Enter"});
  ExpectAt(6, 20, "Current WAD:mypack      ");
  session_->SendText("F");
  ExpectAt(3, 3, " Set pWad...    ");
  session_->SendText("s");
  // E1M3 in E2M3: its secret exit and its sky, said in the batch tool's words.
  ASSERT_TRUE(session_->WaitForText("What the build said")) << session_->Text();
  ExpectAt(7, 7, "warning: E2M3 (freedoom1.wad:E1M3): its secret exit in E2M3 leads");
  ExpectAt(9, 7, "warning: E2M3 (freedoom1.wad:E1M3): its sky SKY1 (of E1M3) is not");
  session_->SendKeys({"Enter"});
  ExpectAt(6, 20, "Current WAD:mypack.WAD");
  ExpectAt(9, 15, "FREEDO~1.WAD");
  // The build completes the name after the blanks the Name field left.
  ExpectAt(11, 35, "freedo~1    .WAD");
  ExpectResting();

  ExpectThePack();

  // Exit from the File menu.
  session_->SendText("F");
  ExpectAt(3, 3, " Set pWad...    ");
  session_->SendKeys({"Up"});
  ExpectAt(25, 12, " Exits Cairnmill.");
  session_->SendKeys({"Enter"});
  ExpectExitsWithZero();
}

// Started with --slots: the cells and the output name come from the file; after a level is
// added and the PWAD saved, the file holds the new slot beside its kept lines, and the
// PWAD every slot of the file, the one no cell shows too.
TEST_F(WholeJobTest, ASlotFileFillsTheTableAndIsWrittenBack) {
  const std::string pack =
      "# the pack\n"
      "output = pack.wad\n"
      "E1M1=freedoom1.wad:E1M2\n"
      "MAP01=freedoom1.wad:E1M1\n";
  testing::WriteFile(folder_ / "pack.txt", pack);
  Start({"--slots", "pack.txt"});
  ExpectAt(6, 20, "Current WAD:pack.wad");
  ExpectAt(9, 15, "freedoom1.wad");
  ExpectAt(19, 7, "+ 1 slot of pack.txt not shown");
  AddFreedoomLevel("23", "13");
  ExpectAt(11, 35, "FREEDO~1.WAD");
  session_->SendText("F");
  ExpectAt(3, 3, " Set pWad...    ");
  session_->SendText("s");
  // What the pack's slots change in its levels is said on a page.
  ASSERT_TRUE(session_->WaitForText("What the build said")) << session_->Text();
  session_->SendKeys({"Enter"});
  ExpectResting();
  EXPECT_TRUE(session_->WaitFor([&](const Screen&) {
    return testing::ReadFile(folder_ / "pack.txt") == pack + "E2M3=freedoom1.wad:E1M3\n";
  })) << testing::ReadFile(folder_ / "pack.txt");
  const Wad output = Wad::Read(folder_ / "pack.wad");
  ASSERT_FALSE(output.Entries().empty());
  EXPECT_EQ(output.Name(0), "E1M1");
  EXPECT_FALSE(output.LevelLumps("E2M3").empty());
  EXPECT_FALSE(output.LevelLumps("MAP01").empty());
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();

  // A broken slot file stops the tool before the screen is taken, naming the line.
  testing::WriteFile(folder_ / "bad.txt", "E1M1=a.wad\nbroken\n");
  SessionOptions options;
  options.command = {"sh", "-c", "\"$0\" --slots bad.txt; echo \"ended $?\"; sleep 600",
                     std::string(CAIRNMILL_BINARY_DIR) + "/cairnmill"};
  options.workingDirectory = folder_.Path();
  TmuxSession broken(options);
  EXPECT_TRUE(broken.WaitForText("ended 2")) << broken.Text();
  EXPECT_TRUE(broken.WaitForText("cairnmill: bad.txt:2: not a slot: broken")) << broken.Text();
}

TEST_F(WholeJobTest, HelpAndFuturePagesWithTheirColours) {
  Start();
  session_->SendText("F");
  ExpectAt(3, 3, " Set pWad...    ");
  session_->SendKeys({"F1"});
  ExpectAt(6, 22, " File| Set pWad");
  ExpectAt(19, 22, "      Press Any Key to continue");
  Screen help = session_->Capture();
  std::string frame = "╔";
  for (int c = 21; c <= 59; ++c) frame += c >= 38 && c <= 41 ? std::string(1, "Help"[c - 38]) : "═";
  EXPECT_EQ(help.RowText(5, 20, 41), frame + "╗");
  ExpectColours(help, 5, 38, 15, 3);   // title
  ExpectColours(help, 6, 23, 0, 3);    // topic text
  ExpectColours(help, 12, 30, 15, 3);  // blank interior
  ExpectColours(help, 19, 28, 15, 3);  // key prompt
  ExpectColours(help, 10, 61, 8, 0);   // shadow
  session_->SendKeys({"Enter"});
  ExpectResting();

  session_->SendText("P");
  ExpectAt(3, 9, " Add a pWad...     ");
  session_->SendKeys({"Down"});
  ExpectAt(25, 12, " What to expect in the future.");
  session_->SendKeys({"Enter"});
  ExpectAt(5, 20, "What the future holds");
  ExpectAt(7, 6, "   I hope to add a sound editor and be able to ");
  ExpectAt(16, 6, "editor, but it's too slow.");
  ExpectAt(19, 6, "            Press any key to continue ");
  Screen future = session_->Capture();
  ExpectColours(future, 5, 20, 15, 1);
  ExpectColours(future, 8, 6, 15, 1);
  ExpectColours(future, 19, 20, 15, 1);
  ExpectColours(future, 10, 57, 8, 0);
  session_->SendKeys({"F1"});
  ExpectResting();

  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

TEST_F(WholeJobTest, TheDialogChangesIntoASubFolderAndBack) {
  fs::create_directory(folder_ / "MAPS");
  fs::copy_file(kFreedoom, folder_ / "MAPS/INNER.WAD");
  Start();
  session_->SendKeys({"M-p"});
  ExpectAt(3, 9, " Add a pWad...     ");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "FREEDO~1.WAD");
  ExpectAt(9, 14, "..\\         ");
  ExpectAt(10, 14, "MAPS\\       ");
  ClearNameField();
  session_->SendText("maps\\");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "INNER.WAD   ");
  ExpectAt(9, 14, "..\\         ");
  session_->SendText("..\\");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "FREEDO~1.WAD");
  ExpectAt(9, 14, "..\\         ");
  ExpectAt(10, 14, "MAPS\\       ");
  // Esc gives no choice: no prompt follows and the table stays empty.
  session_->SendEscape();
  ExpectResting();
  ExpectAt(9, 15, "   <none>");
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

}  // namespace
}  // namespace cairnmill::e2e

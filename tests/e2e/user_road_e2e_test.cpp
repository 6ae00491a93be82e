// The seams between the screens as a user meets them, on the real binary in tmux: a slot
// keeps its file when a new file takes over its alias, folders open from the Files list,
// a big folder lists whole, the name prompt stays in its frame, and a folder removed from
// outside gives way to its parent.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/tool_session.h"
#include "support/temp_folder.h"
#include "support/wad_fixture.h"
#include "support/wad_reader.h"

namespace cairnmill::e2e {
namespace {

namespace fs = std::filesystem;
using testing::ParsedEntry;
using testing::ParsedWad;

constexpr const char* kFreedoom = "/usr/share/games/doom/freedoom1.wad";

class UserRoadTest : public ToolSession {
 protected:
  // Pwad, Add a pWad...: the dialog opens on "*.wad".
  void OpenDialog() {
    session_->SendKeys({"M-p"});
    ExpectAt(3, 9, " Add a pWad...     ");
    session_->SendKeys({"Enter"});
    ExpectAt(2, 28, " Load file ");
  }
  // The two level prompts: the target slot, then the source level.
  void AnswerPrompts(const std::string& target, const std::string& source) {
    ExpectAt(5, 16, "Compiled Wad ExMy");
    session_->SendText(target);
    ExpectAt(5, 17, "Loading Wad ExMy");
    session_->SendText(source);
    ExpectResting();
  }
  void SetOutputName(const std::string& name) {
    session_->SendText("F");
    ExpectAt(3, 3, " Set pWad...    ");
    session_->SendText("p");
    ExpectAt(5, 16, "Compiled Wad Name");
    session_->SendText(name);
    session_->SendKeys({"Enter"});
    ExpectAt(6, 20, "Current WAD:" + name);
  }
  void Save() {
    session_->SendText("F");
    ExpectAt(3, 3, " Set pWad...    ");
    session_->SendText("s");
    ExpectResting();
  }
  // A Save with something to say: its page, whose first line begins `said`, then a key.
  void SaveAndReadThePage(const std::string& said) {
    session_->SendText("F");
    ExpectAt(3, 3, " Set pWad...    ");
    session_->SendText("s");
    ASSERT_TRUE(session_->WaitForText("What the build said")) << session_->Text();
    ExpectAt(7, 7, said);
    session_->SendKeys({"Enter"});
    ExpectResting();
  }

  testing::TempFolder folder_;
};

// The output's level `target`, from entry `at` on, holds the source's level `sourceLevel`
// byte for byte, as the tests' own parser reads both.
void ExpectLevelCopied(const std::string& output, size_t& at, const std::string& target,
                       const std::string& source, const std::string& sourceLevel) {
  SCOPED_TRACE(target);
  const ParsedWad out = testing::ParseWad(output);
  const ParsedWad in = testing::ParseWad(source);
  const std::optional<testing::ParsedLevel> level = testing::LastLevel(in, sourceLevel);
  ASSERT_TRUE(level.has_value());
  ASSERT_LT(at + (level->end - level->marker - 1), out.entries.size());
  EXPECT_EQ(out.entries[at].Name(), target);
  EXPECT_EQ(out.entries[at].size, 0);
  for (size_t i = level->marker + 1; i < level->end; ++i) {
    const ParsedEntry& copy = out.entries[++at];
    EXPECT_EQ(copy.name, in.entries[i].name);
    EXPECT_TRUE(testing::LumpBytes(output, copy) == testing::LumpBytes(source, in.entries[i]))
        << in.entries[i].Name();
  }
  ++at;
}

TEST_F(UserRoadTest, ASlotKeepsItsFileWhenTheOutputTakesOverItsAlias) {
  ASSERT_TRUE(fs::exists(kFreedoom)) << "install Debian's freedoom package";
  fs::copy_file(kFreedoom, folder_ / "freedoom1.wad");
  StartIn(folder_.Path());
  OpenDialog();
  ExpectAt(8, 14, "FREEDO~1.WAD");
  session_->SendKeys({"Tab", "Enter"});
  AnswerPrompts("11", "15");  // E1M1 from freedoom1.wad's E1M5
  SetOutputName("freedoom-e1.wad");
  Save();
  ASSERT_TRUE(fs::exists(folder_ / "freedoom-e1.wad")) << session_->Text();

  // The output sorts first now, so it is FREEDO~1.WAD and freedoom1.wad is FREEDO~2.WAD.
  OpenDialog();
  ExpectAt(8, 14, "FREEDO~1.WAD");
  ExpectAt(9, 14, "FREEDO~2.WAD");
  session_->SendKeys({"Tab", "Down", "Enter"});
  AnswerPrompts("12", "16");  // E1M2 from freedoom1.wad's E1M6
  ExpectAt(9, 15, "FREEDO~1.WAD");
  ExpectAt(10, 15, "FREEDO~2.WAD");
  Save();
  ExpectAt(6, 20, "Current WAD:freedoom-e1.wad");

  const std::string output = testing::ReadFile(folder_ / "freedoom-e1.wad");
  const std::string source = testing::ReadFile(kFreedoom);
  ASSERT_EQ(output.substr(0, 4), "PWAD");
  size_t at = 0;
  ExpectLevelCopied(output, at, "E1M1", source, "E1M5");
  ExpectLevelCopied(output, at, "E1M2", source, "E1M6");
  EXPECT_EQ(at, testing::ParseWad(output).entries.size());
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

TEST_F(UserRoadTest, EnterOnAFolderInTheFilesListEntersIt) {
  folder_.Folder("maps");
  testing::WriteFile(folder_ / "maps/inner.wad", testing::WadBytes(testing::Level("E1M1", "a")));
  StartIn(folder_.Path());
  OpenDialog();
  ExpectAt(8, 14, "..\\         ");
  ExpectAt(9, 14, "MAPS\\       ");
  session_->SendKeys({"Tab", "Down", "Enter"});  // on MAPS\: the folder is listed
  ExpectAt(8, 14, "INNER.WAD   ");
  ExpectAt(9, 14, "..\\         ");
  session_->SendKeys({"Down", "Enter"});  // on ..\: back again
  ExpectAt(9, 14, "MAPS\\       ");
  session_->SendKeys({"Down", "Enter", "Enter"});  // into MAPS\, then INNER.WAD
  AnswerPrompts("31", "11");
  ExpectAt(9, 55, "INNER.WAD   ");
  SetOutputName("out");
  // E1M1 under the third episode's sky, which the slot's rules say.
  SaveAndReadThePage("warning: E3M1 (inner.wad:E1M1): its sky SKY1 (of E1M1) is not");
  // The output goes to the folder last entered in the dialog.
  EXPECT_EQ(testing::ReadFile(folder_ / "maps/out.WAD"),
            testing::ExpectedPwad(testing::Copied("E3M1", testing::Level("E1M1", "a"))))
      << session_->Text();
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

TEST_F(UserRoadTest, AFolderOf1010WadsListsWholeAndItsSubfolderOpens) {
  for (int i = 1; i <= 1010; ++i) folder_.File("w" + std::to_string(10000 + i) + ".wad", "PWAD");
  folder_.Folder("sub");
  folder_.File("sub/inside.wad", "PWAD");
  StartIn(folder_.Path());
  OpenDialog();
  ExpectAt(8, 14, "W10001.WAD  ");
  // 1010 files, "..\" and "SUB\": 127 list columns; the left half stops at column 125.
  session_->SendKeys({"Tab"});
  session_->SendKeys(std::vector<std::string>(200, "Right"));
  ExpectAt(8, 29, "W11009.WAD  ");
  ExpectAt(9, 29, "W11010.WAD  ");
  ExpectAt(10, 29, "..\\         ");
  ExpectAt(11, 29, "SUB\\        ");
  ExpectAt(8, 14, "W11001.WAD  ");
  session_->SendKeys({"Down", "Down", "Down", "Enter"});
  ExpectAt(8, 14, "INSIDE.WAD  ");
  ExpectAt(9, 14, "..\\         ");
  session_->SendEscape();
  ExpectResting();
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

TEST_F(UserRoadTest, TheNamePromptStaysInsideItsFrame) {
  StartIn(folder_.Path());
  session_->SendText("F");
  ExpectAt(3, 3, " Set pWad...    ");
  session_->SendText("p");
  ExpectAt(5, 16, "Compiled Wad Name");
  session_->SendText(std::string(40, 'n'));
  ExpectAt(7, 13, std::string(32, 'n'));
  ExpectAt(7, 45, "║");
  const Screen prompt = session_->Capture();
  ExpectColours(prompt, 7, 45, 15, 1);  // the frame keeps its colours
  ExpectColours(prompt, 7, 46, 8, 0);   // and so does the shadow
  session_->SendKeys({"Enter"});
  ExpectAt(6, 20, "Current WAD:" + std::string(32, 'n') + " ");
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

TEST_F(UserRoadTest, AFolderRemovedFromOutsideGivesWayToItsParent) {
  folder_.File("a.wad", "PWAD");
  folder_.Folder("sub/deeper");
  StartIn(folder_.Path());
  OpenDialog();
  ClearNameField();
  session_->SendText("sub\\");
  session_->SendKeys({"Enter"});
  ExpectAt(9, 14, "DEEPER\\     ");
  session_->SendText("deeper\\");
  session_->SendKeys({"Enter"});
  ExpectAt(8, 14, "..\\         ");
  ExpectAt(9, 14, "            ");
  session_->SendEscape();
  ExpectResting();
  fs::remove_all(folder_ / "sub");
  OpenDialog();  // two levels up, where a.wad is
  ExpectAt(8, 14, "A.WAD       ");
  ExpectAt(9, 14, "..\\         ");
  ExpectAt(18, 12, "\\*.wad ");
  session_->SendEscape();
  ExpectResting();
  session_->SendKeys({"M-x"});
  ExpectExitsWithZero();
}

}  // namespace
}  // namespace cairnmill::e2e

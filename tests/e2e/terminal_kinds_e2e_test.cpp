// The real binary on each kind of terminal a modder opens: direct-colour, 256-colour,
// 8-colour and monochrome terminal types, locales without Unicode, and the 80 x 24 default.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "e2e/resting_screen.h"
#include "e2e/tmux_session.h"

namespace cairnmill::e2e {
namespace {

namespace fs = std::filesystem;

struct ColourCase {
  const char* term;
  Look look;
  const char* greyBackground;  // how the desktop's grey (PC 7) reaches tmux
};

void PrintTo(const ColourCase& c, std::ostream* out) {
  *out << c.term;
}

class ColourClassE2eTest : public testing::TestWithParam<ColourCase> {};

// tmux records the colours as the tool sent them: RGB values, palette entries or ANSI
// colours; the capture maps each back to the PC colour whose VGA colour it is.
TEST_P(ColourClassE2eTest, RestingScreenShowsEveryCellInItsPcColours) {
  SessionOptions options = Tool();
  options.term = GetParam().term;
  TmuxSession session(options);
  ExpectRestingScreen(session, GetParam().look);
  EXPECT_NE(session.CaptureWithEscapes().find(GetParam().greyBackground), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ColourClassE2eTest,
    testing::Values(
        ColourCase{"xterm-direct", Look{Look::Glyphs::kUnicode, false, true}, "48;2;170;170;170"},
        ColourCase{"xterm-256color", Look{Look::Glyphs::kUnicode, false, true}, "48;5;248"},
        ColourCase{"xterm", Look{Look::Glyphs::kUnicode, true, true}, "47m"}),
    [](const auto& info) {
      std::string name = info.param.term;
      for (char& c : name) c = c == '-' ? '_' : c;
      return name;
    });

// A folder with one WAD, for the Load file dialog.
class WadFolder {
 public:
  WadFolder() {
    std::string pattern = (fs::temp_directory_path() / "cairnmill-kinds-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    std::ofstream(path_ / "maps.wad") << "PWAD";
  }
  ~WadFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string Path() const { return path_.string(); }

 private:
  fs::path path_;
};

bool RowHas(const Screen& screen, int row, int from, int to, bool (*holds)(const ScreenCell&)) {
  for (int column = from; column <= to; ++column) {
    if (holds(screen.At(row, column))) return true;
  }
  return false;
}

bool Reversed(const ScreenCell& cell) {
  return cell.reverse;
}
bool Underlined(const ScreenCell& cell) {
  return cell.underline;
}

class MonochromeE2eTest : public testing::TestWithParam<const char*> {};

// Without colour the selection is reversed, hot letters underlined, and the dialog's
// focused place and selected file stand out from their neighbours.
TEST_P(MonochromeE2eTest, SelectionHotLettersAndFocusStayVisible) {
  WadFolder folder;
  SessionOptions options = Tool();
  options.term = GetParam();
  options.workingDirectory = folder.Path();
  TmuxSession session(options);
  ASSERT_TRUE(session.WaitForText("Current Settings:")) << session.Text();
  EXPECT_TRUE(session.Capture().At(1, 3).underline) << "the F of File";
  if (std::string(GetParam()) == "xterm-mono") {
    // It cannot hide its cursor: the cursor waits in the bottom-right corner, not beside
    // the clock.
    EXPECT_EQ(session.Format("#{cursor_x},#{cursor_y}"), "79,24");
  }
  session.SendKeys({"M-p"});
  ASSERT_TRUE(session.WaitForText("Add a pWad"));
  Screen menu = session.Capture();
  EXPECT_TRUE(menu.At(3, 12).reverse) << session.Text();  // the selected item
  EXPECT_FALSE(RowHas(menu, 4, 9, 27, Reversed)) << "the item below";
  EXPECT_TRUE(RowHas(menu, 4, 9, 27, Underlined)) << "its hot letter";
  session.SendKeys({"Down"});
  ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.At(4, 12).reverse; }));
  EXPECT_FALSE(session.Capture().At(3, 12).reverse);

  session.SendKeys({"Up", "Enter"});
  ASSERT_TRUE(session.WaitForText("MAPS.WAD")) << session.Text();
  // The Name field has the focus: its label is bold, the Files label is not.
  Screen dialog = session.Capture();
  EXPECT_TRUE(dialog.At(4, 14).bold);
  EXPECT_FALSE(dialog.At(7, 14).bold);
  session.SendKeys({"Tab"});
  ASSERT_TRUE(session.WaitFor([](const Screen& s) { return s.At(7, 14).bold; }));
  dialog = session.Capture();
  EXPECT_FALSE(dialog.At(4, 14).bold);
  const ScreenCell& selected = dialog.At(8, 14);
  EXPECT_TRUE(selected.reverse && selected.bold) << "the selected file";
  EXPECT_FALSE(dialog.At(8, 29).reverse) << "the list beside it";
}

INSTANTIATE_TEST_SUITE_P(Terminals, MonochromeE2eTest, testing::Values("vt220", "xterm-mono"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// A Latin-1 locale made for the test (glibc builds one from its sources).
std::string LatinLocaleFolder() {
  const std::string folder = (fs::temp_directory_path() / "cairnmill-latin1-locale").string();
  const std::string locale = folder + "/en_US.ISO-8859-1";
  if (!fs::exists(locale + "/LC_CTYPE")) {
    fs::create_directories(folder);
    RunCommand({"localedef", "-i", "en_US", "-f", "ISO-8859-1", locale});
  }
  return fs::exists(locale + "/LC_CTYPE") ? folder : "";
}

// Outside UTF-8 the frames and shades come from the terminal's line-drawing set.
TEST(LocaleE2eTest, FramesAndShadesAreLineDrawingCharactersOutsideUtf8) {
  const std::string latin = LatinLocaleFolder();
  if (latin.empty()) GTEST_SKIP() << "localedef cannot build en_US.ISO-8859-1 (package locales)";
  const std::vector<std::vector<std::string>> environments = {
      {"LC_ALL=C"}, {"LOCPATH=" + latin, "LC_ALL=en_US.ISO-8859-1"}};
  for (const std::vector<std::string>& environment : environments) {
    SCOPED_TRACE(environment.back());
    TmuxSession session(Tool(environment));
    ExpectRestingScreen(session, Look{Look::Glyphs::kAlternate});
    const Screen screen = session.Capture();
    EXPECT_TRUE(screen.At(2, 1).alternate) << "the desktop's shade";
    EXPECT_EQ(screen.At(2, 1).character, U'\u2592');
    EXPECT_FALSE(screen.Contains("#"));
  }
}

// The Load file dialog's buttons keep their half-block shadows outside UTF-8 too, drawn
// from the line-drawing set rather than as ASCII stand-ins.
TEST(LocaleE2eTest, TheButtonShadowsAreLineDrawingCharactersOutsideUtf8) {
  WadFolder folder;
  SessionOptions options = Tool({"LC_ALL=C"});
  options.workingDirectory = folder.Path();
  TmuxSession session(options);
  ASSERT_TRUE(session.WaitForText("Current Settings:")) << session.Text();
  session.SendKeys({"M-p"});
  ASSERT_TRUE(session.WaitForText("Add a pWad"));
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Cancel")) << session.Text();
  const Screen dialog = session.Capture();
  EXPECT_FALSE(dialog.Contains("#")) << session.Text();
  for (const int row : {5, 8}) {
    EXPECT_TRUE(dialog.At(row, 54).alternate) << "right of the button on row " << row;
    for (int column = 46; column <= 54; ++column) {
      EXPECT_TRUE(dialog.At(row + 1, column).alternate)
          << "below, row " << row + 1 << " column " << column;
    }
  }
}

TEST(LocaleE2eTest, CairnmillLinesForcesAsciiOrTheLineDrawingSet) {
  TmuxSession ascii(Tool({"LC_ALL=C.UTF-8", "CAIRNMILL_LINES=ascii"}));
  ExpectRestingScreen(ascii, Look{Look::Glyphs::kAscii});
  TmuxSession acs(Tool({"LC_ALL=C.UTF-8", "CAIRNMILL_LINES=acs"}));
  ExpectRestingScreen(acs, Look{Look::Glyphs::kAlternate});
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct MetaCase {
  const char* name;
  std::vector<std::string> environment;
  const char* metaX;  // what xterm sends for Alt+X without its Alt modes
};

void PrintTo(const MetaCase& c, std::ostream* out) {
  *out << c.name;
}

class MetaFormsE2eTest : public testing::TestWithParam<MetaCase> {};

// The tool turns on xterm's Alt modes and puts the user's own back at the end (the pane's
// output as tmux received it shows both); xterm's Meta forms are characters it drops.
// Ctrl+Z: while the tool is stopped the shell has its own Alt modes back; fg gives the
// tool its own again (the pane's output as tmux received it shows the order).
TEST(SuspendE2eTest, CtrlZHandsTheShellItsAltModesAndFgTakesThemBack) {
  WadFolder folder;  // for the output record
  const std::string record = folder.Path() + "/output";
  SessionOptions options = Tool();
  // A shell with job control; the program starts once the record is in place.
  options.command = {"bash", "-m", "-c",
                     "sleep 0.5; \"$0\"; echo \"stopped $?\"; read line; fg %1; "
                     "echo \"ended $?\"; sleep 600",
                     Binary()};
  TmuxSession session(options);
  session.RecordOutput(record);
  ASSERT_TRUE(session.WaitForText("Current Settings:")) << session.Text();
  session.SendKeys({"C-z"});
  ASSERT_TRUE(session.WaitForText("stopped 148")) << session.Text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the record catches up
  std::string output = ReadWhole(record);
  const size_t set = output.rfind("\x1b[?1036;1039h");
  const size_t restored = output.rfind("\x1b[?1036;1039r");
  ASSERT_NE(restored, std::string::npos) << "the shell got the tool's Alt modes";
  EXPECT_GT(restored, set);
  session.SendKeys({"Enter"});
  ASSERT_TRUE(session.WaitForText("Current Settings:")) << session.Text();
  session.SendBytes("\x1bx");
  ASSERT_TRUE(session.WaitForText("ended 0")) << session.Text();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  output = ReadWhole(record);
  EXPECT_GT(output.rfind("\x1b[?1036;1039h"), restored) << "fg did not set the Alt modes again";
}

TEST_P(MetaFormsE2eTest, MetaFormsAreDroppedAndTheAltModesAreSetAndRestored) {
  std::vector<std::string> environment = GetParam().environment;
  if (std::string(GetParam().name) == "latin1") {
    const std::string latin = LatinLocaleFolder();
    if (latin.empty()) GTEST_SKIP() << "localedef cannot build en_US.ISO-8859-1";
    environment.push_back("LOCPATH=" + latin);
  }
  WadFolder folder;  // for the output record
  const std::string record = folder.Path() + "/output";
  SessionOptions options = Tool(environment);
  // The program starts once the record is in place.
  options.command = {"sh", "-c", "sleep 0.5; exec \"$0\"", Binary()};
  TmuxSession session(options);
  session.RecordOutput(record);
  ASSERT_TRUE(session.WaitForText("Current Settings:")) << session.Text();
  session.SendBytes(GetParam().metaX);
  EXPECT_FALSE(session.WaitForEnd(std::chrono::milliseconds(800))) << "a Meta form ended the tool";
  session.SendBytes("\x1bx");
  const std::optional<PaneEnd> end = session.WaitForEnd();
  ASSERT_TRUE(end);
  EXPECT_EQ(end->status, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the record catches up
  const std::string output = ReadWhole(record);
  const size_t set = output.find("\x1b[?1036;1039s\x1b[?1036;1039h");
  const size_t restored = output.rfind("\x1b[?1036;1039r");
  ASSERT_NE(set, std::string::npos) << "the Alt modes were not set";
  ASSERT_NE(restored, std::string::npos) << "the user's Alt modes were not put back";
  EXPECT_GT(restored, set);
}

INSTANTIATE_TEST_SUITE_P(Locales, MetaFormsE2eTest,
                         testing::Values(MetaCase{"utf8", {"LC_ALL=C.UTF-8"}, "\xc3\xb8"},
                                         MetaCase{"latin1", {"LC_ALL=en_US.ISO-8859-1"}, "\xf8"}),
                         [](const auto& info) { return std::string(info.param.name); });

// 80 x 24, the default of most terminals: the notice says what to do, and Alt+X (the tool's
// way out) is the one key that works.
TEST(TooSmallE2eTest, AtEightyByTwentyFourTheNoticeSaysWhatToDoAndAltXQuits) {
  SessionOptions options = Tool();
  options.rows = 24;
  TmuxSession session(options);
  ASSERT_TRUE(session.WaitForText("the terminal is 80 x 24.")) << session.Text();
  EXPECT_TRUE(session.WaitForText("Enlarge the window to 80 x 25.")) << session.Text();
  EXPECT_TRUE(session.WaitForText("Alt+X or Ctrl+C quits.")) << session.Text();
  session.SendKeys({"F"});
  session.SendKeys({"Enter"});
  EXPECT_FALSE(session.WaitForEnd(std::chrono::milliseconds(800)));
  EXPECT_FALSE(session.Capture().Contains("Current Settings:"));
  session.SendKeys({"M-x"});
  const std::optional<PaneEnd> end = session.WaitForEnd();
  ASSERT_TRUE(end) << "Alt+X did not quit at 80 x 24";
  EXPECT_EQ(end->status, 0);
  EXPECT_FALSE(session.AlternateScreen());
}

}  // namespace
}  // namespace cairnmill::e2e

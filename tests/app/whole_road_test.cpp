// The road of a typical run, headless: a level added through the dialog and the prompts,
// the output named, the PWAD saved, and the panel showing the completed names.
#include <gtest/gtest.h>

#include <string>

#include "app/main_screen.h"
#include "support/headless.h"
#include "support/wad_fixture.h"

namespace cairnmill {
namespace {

TEST(WholeRoadTest, AddNameSaveAndThePanelShowsTheCompletedNames) {
  testing::TempFolder folder;
  // A PWAD with level E2M3: its marker, THINGS ("abc") and BLOCKMAP ("defg").
  testing::WriteFile(folder / "LEVELS.WAD",
                     testing::WadBytes({{"E2M3", ""}, {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));

  HeadlessPlatform p;
  AppState state;
  state.currentDirectory = folder.Path();
  p.keyboard.PressAlt('P').Press(ascii::kEnter).Press(ascii::kTab).Press(ascii::kEnter);
  p.keyboard.Type("19").Type("23");                  // into E1M9, from E2M3
  p.keyboard.Type("F").Type("p").Type("  out  \r");  // Set pWad...
  p.keyboard.Type("F").Type("s");                    // Save pWad...
  bool checked = false;
  p.keyboard.Then([&] {
    EXPECT_EQ(p.TextAt(6, 20, 19), "Current WAD:out.WAD");
    EXPECT_EQ(p.TextAt(17, 15, 12), "LEVELS.WAD  ");
    EXPECT_EQ(p.TextAt(25, 21, 14), "Cairnmill v1.2");
    checked = true;
  });
  EXPECT_THROW(RunTool(state, p.platform), ScriptEnded);
  EXPECT_TRUE(checked);
  EXPECT_EQ(p.bell.beeps, 0);

  EXPECT_EQ(
      testing::ReadFile(folder / "out.WAD"),
      testing::ExpectedPwad(
          {testing::Marker(testing::NameField("E1M9")), {"THINGS", "abc"}, {"BLOCKMAP", "defg"}}));
}

}  // namespace
}  // namespace cairnmill

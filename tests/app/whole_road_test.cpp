// The road of a typical run, headless: a level added through the dialog and the prompts,
// the output named, the PWAD saved, and the panel showing the completed names.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/main_screen.h"
#include "support/headless.h"
#include "wad/wad_format.h"

namespace cairnmill {
namespace {

namespace fs = std::filesystem;

std::string Int32(int32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  return bytes;
}

std::string Entry(int32_t offset, int32_t size, std::string name) {
  name.resize(8, '\0');
  return Int32(offset) + Int32(size) + name;
}

TEST(WholeRoadTest, AddNameSaveAndThePanelShowsTheCompletedNames) {
  std::string pattern = (fs::temp_directory_path() / "cairnmill-road-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  // A PWAD with level E2M3: its marker, THINGS ("abc") and BLOCKMAP ("defg").
  {
    std::ofstream wad(folder / "LEVELS.WAD", std::ios::binary);
    wad << "PWAD" << Int32(3) << Int32(19) << "abcdefg" << Entry(19, 0, "E2M3")
        << Entry(12, 3, "THINGS") << Entry(15, 4, "BLOCKMAP");
  }

  HeadlessPlatform p;
  AppState state;
  state.currentDirectory = folder.string();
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

  std::ifstream in(folder / "out.WAD", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string expected = "PWAD" + Int32(3) + Int32(19) + "abcdefg" + Entry(12, 0, "E1M9") +
                               Entry(12, 3, "THINGS") + Entry(15, 4, "BLOCKMAP");
  EXPECT_EQ(bytes, expected);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace cairnmill

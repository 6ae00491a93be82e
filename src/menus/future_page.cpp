/*
 * Shows one fixed page of text in a window until a key arrives, taking each line's screen row from
 * a table so that blank rows need no entry.
 */
#include "menus/future_page.h"

#include <string_view>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/palette.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

struct PageLine {
  // Counted on the screen, not within the window: the frame runs from row 5 to row 20, so text has
  // to stay within rows 6 to 19.
  int row;
  std::string_view text;
};

// Rows 6, 17 and 18 stay blank; the trailing blanks of rows 7 and 19 are part of the text.
constexpr PageLine kPage[] = {
    {7, "   I hope to add a sound editor and be able to "},
    {8, "put those sounds into the wad files. I'm trying"},
    {9, "to put in a sidedef editor and doom pict editor"},
    {10, "With a .BMP/.GIF to doom pict converter. This"},
    {11, "would make the `pre-fab' doom levels possible."},
    {12, "I hope that will make you, with some work, be"},
    {13, "able to have chairs, tables, etc., that you"},
    {14, "can actually see under. I'm still working on"},
    {15, "the new editor. I have a thing and vertex"},
    {16, "editor, but it's too slow."},
    {19, "            Press any key to continue "},
};

}  // namespace

void ShowFuturePage(Platform& platform) {
  Console& console = platform.console;
  UseColours(console, palette::kFuturePage);
  DrawWindow(console, 5, 5, 51, 15, "What the future holds");
  // Set again so that the text does not depend on the colours DrawWindow leaves behind.
  UseColours(console, palette::kFuturePage);
  for (const PageLine& line : kPage) console.WriteAt(line.row, 6, line.text);
  WaitKey(platform.keyboard);
}

}  // namespace cairnmill

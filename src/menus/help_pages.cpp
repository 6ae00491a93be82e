/*
 * Draws one page of help in a window and waits for a key. Each page is a constant array of
 * ready-made lines, the first naming the menu and the item; TopicLines picks the array for a topic
 * number and ShowHelpPage prints it one line to a row. Nothing here wraps or cuts the text, so the
 * lines must fit the window as they are written.
 */
#include "menus/help_pages.h"

#include <array>
#include <span>
#include <string_view>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/palette.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

constexpr std::array<std::string_view, 6> kSetPwad = {
    " File| Set pWad",
    "   Use this to set the name of the",
    "output pWad to compile the data to.",
    "If you don't add an extention, .WAD",
    "will be added for you. Press ENTER",
    "to cancel.",
};

constexpr std::array<std::string_view, 6> kSavePwad = {
    " File| Save pWad",
    "   This compiles the current data to",
    "the output pWad specified by Set pWad.",
    "If you haven't set the output pWad,",
    "you will here a beep reminding you",
    "to do so.",
};

constexpr std::array<std::string_view, 3> kExit = {
    " File| Exit",
    "   Gee, I wonder. It couldn't possibly",
    "exit, could it?",
};

// The longest page: its 13 lines fill rows 6 to 18. The prompt goes on row 19 afterwards, so a
// 14th line would be written over.
constexpr std::array<std::string_view, 13> kAddPwad = {
    " Pwad| Add a pWad",
    "   This sets a pWad or iWad to have",
    "one of it's levels compiled. First",
    "you are prompted for a Wad file to",
    "load. Don't change directories!",
    "Sorry, but this will screw things",
    "up. If you do my mistake, don't",
    "panic. All you have to do is put",
    "another wad in it's place. Next",
    "you are asked for first the ExMy",
    "(epis.,miss.) of your wad and the",
    "wad you will add to it. That's",
    "right. You don't have to use E1M1!",
};

constexpr std::array<std::string_view, 3> kFuture = {
    " Pwad| Future",
    "   Tells you what to expect in the",
    "future. Try it and see for yourself.",
};

// The arrays are static, so the span stays valid after the return. An empty span makes the
// printing loop do nothing.
std::span<const std::string_view> TopicLines(int16_t topic) {
  switch (topic) {
    case help_topic::kSetPwad:
      return kSetPwad;
    case help_topic::kSavePwad:
      return kSavePwad;
    case help_topic::kExit:
      return kExit;
    case help_topic::kAddPwad:
      return kAddPwad;
    case help_topic::kFuture:
      return kFuture;
    default:
      return {};
  }
}

// The longest lines have 38 characters, so from here they end at column 59 (22 + 38 - 1).
constexpr int kTextColumn = 22;

}  // namespace

void ShowHelpPage(Platform& platform, int16_t topic) {
  Console& console = platform.console;
  UseColours(console, palette::kHelp);
  DrawWindow(console, 20, 5, 40, 15, "Help");
  UseColours(console, palette::kHelpText);
  int row = 6;
  for (const std::string_view line : TopicLines(topic)) console.WriteAt(row++, kTextColumn, line);
  UseColours(console, palette::kHelp);
  console.WriteAt(19, kTextColumn, "      Press Any Key to continue");
  WaitKey(platform.keyboard);
}

}  // namespace cairnmill

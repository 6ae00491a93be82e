/*
 * Turns a build's messages into wrapped lines, groups the lines into pages and shows each page in
 * a framed window until a key is pressed. PageWords wraps each message by itself, so its height is
 * known before its page is picked. DrawPage relies on that wrapping and cuts nothing itself.
 */
#include "prompts/words_page.h"

#include <string_view>

#include "platform/console.h"
#include "platform/keyboard.h"
#include "screen/palette.h"
#include "screen/text_window.h"

namespace cairnmill {

namespace {

// The settings window's own place, 70 x 15 from (5, 5): the text from column 7 to 73,
// rows 7 to 17, the key prompt on row 19.
constexpr int kLeft = 5;
constexpr int kTop = 5;
constexpr int kWidth = 70;
constexpr int kHeight = 15;
constexpr int kTextColumn = 7;
constexpr int kFirstRow = 7;
constexpr size_t kLinesPerPage = 11;
constexpr size_t kTextWidth = 67;
constexpr int kKeyRow = 19;
constexpr std::string_view kKeyPrompt = "Press any key to continue";
constexpr std::string_view kIndent = "  ";

// The width must exceed the two blanks of the indent, so that every later line takes at least one
// character and the loop ends. Empty text adds no line.
void AddWrapped(std::string_view text, size_t width, std::vector<std::string>& lines) {
  std::string_view prefix;
  while (!text.empty()) {
    const size_t room = width - prefix.size();
    size_t cut = text.size();
    if (cut > room) {
      // A blank at index room still counts, as the line before it is exactly room characters long.
      cut = text.rfind(' ', room);
      if (cut == std::string_view::npos || cut == 0) cut = room;  // one long word: cut hard
    }
    lines.push_back(std::string(prefix) + std::string(text.substr(0, cut)));
    text.remove_prefix(cut);
    while (text.starts_with(' ')) text.remove_prefix(1);
    prefix = kIndent;
  }
}

void DrawPage(Console& console, const std::vector<std::string>& lines, size_t page, size_t pages) {
  std::string title = "What the build said";
  if (pages > 1) title += " (" + std::to_string(page + 1) + "/" + std::to_string(pages) + ")";
  UseColours(console, palette::kSettings);
  DrawWindow(console, kLeft, kTop, kWidth, kHeight, title);
  // DrawWindow leaves the shadow's colours set.
  UseColours(console, palette::kSettings);
  for (size_t i = 0; i < lines.size(); ++i)
    console.WriteAt(kFirstRow + static_cast<int>(i), kTextColumn, lines[i]);
  // The inside is 69 columns from column 6; the 25-character prompt leaves 44, so it starts 22
  // further on, at column 28.
  const int keyColumn = kLeft + 1 + static_cast<int>(kWidth - 1 - kKeyPrompt.size()) / 2;
  console.WriteAt(kKeyRow, keyColumn, kKeyPrompt);
  console.Locate(kKeyRow, keyColumn + static_cast<int>(kKeyPrompt.size()), false);
}

}  // namespace

std::vector<std::string> WrapWords(const std::vector<std::string>& words, size_t width) {
  std::vector<std::string> lines;
  for (const std::string& said : words) AddWrapped(said, width, lines);
  return lines;
}

std::vector<std::vector<std::string>> PageWords(const std::vector<std::string>& words) {
  std::vector<std::vector<std::string>> pages;
  for (const std::string& said : words) {
    std::vector<std::string> lines;
    AddWrapped(said, kTextWidth, lines);
    // With 8 lines on the page, a message of 4 starts a new one, since 12 is over 11.
    if (pages.empty() || pages.back().size() + lines.size() > kLinesPerPage) pages.emplace_back();
    for (std::string& line : lines) {
      // Only a message longer than a page gets here: 25 lines fill 11, 11 and 3.
      if (pages.back().size() == kLinesPerPage) pages.emplace_back();
      pages.back().push_back(std::move(line));
    }
  }
  return pages;
}

void ShowWordsPage(Platform& platform, const std::vector<std::string>& words) {
  const std::vector<std::vector<std::string>> pages = PageWords(words);
  for (size_t page = 0; page < pages.size(); ++page) {
    DrawPage(platform.console, pages[page], page, pages.size());
    WaitKey(platform.keyboard);
  }
}

}  // namespace cairnmill

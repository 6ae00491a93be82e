/*
 * Turns values from the environment into settings, with functions that keep no state between
 * calls. Text that cannot be used falls back to a default instead of failing. The notice for a
 * small terminal is built as one string, then wrapped to the width and cut to the height.
 */
#include "platform/terminal/terminal_options.h"

#include <charconv>

#include "platform/console.h"
#include "platform/text.h"

namespace cairnmill {
namespace {}  // namespace

std::chrono::milliseconds EscDelay(const char* escDelayVariable) {
  constexpr std::chrono::milliseconds kDefault{25};
  if (escDelayVariable == nullptr) return kDefault;
  const std::string_view text(escDelayVariable);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number from 0 to 10000: "50" gives 50 ms, while "50ms" stops at the m
  // and, like an overflow, falls back to 25.
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 10000) {
    return kDefault;
  }
  return std::chrono::milliseconds(value);
}

bool CodesetIsUtf8(std::string_view codeset) {
  const std::string name = LowerCased(codeset);
  return name == "utf-8" || name == "utf8";
}

HighBytes HighBytesOfCodeset(std::string_view codeset) {
  if (CodesetIsUtf8(codeset)) return HighBytes::kUtf8;
  const std::string name = LowerCased(codeset);
  // In an ASCII locale a high byte can only be a letter with the meta bit.
  if (name.empty() || name == "ansi_x3.4-1968" || name == "ascii" || name == "us-ascii") {
    return HighBytes::kMeta;
  }
  // Other named sets, such as ISO-8859-1, have characters of their own at 128 and above.
  return HighBytes::kLocaleCharacters;
}

namespace {

// Greedy word wrap; a word longer than the width stands on a line of its own.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(start, end - start);
    start = end + 1;
    // The 1 is the joining blank: "Cairnmill" (9) and "needs" (5) take 15 columns, so a width of
    // 14 breaks between them.
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

std::string TooSmallNotice(int width, int height) {
  const std::string needed =
      std::to_string(Console::kColumns) + " x " + std::to_string(Console::kRows);
  return "Cairnmill needs " + needed + "; the terminal is " + std::to_string(width) + " x " +
         std::to_string(height) + ". Enlarge the window to " + needed + ". Alt+X or Ctrl+C quits.";
}

std::vector<std::string> TooSmallNoticeLines(int width, int height) {
  std::vector<std::string> lines = Wrapped(TooSmallNotice(width, height), std::max(width, 1));
  // Lines past the height are dropped from the end, but a height of 0 still keeps one.
  if (static_cast<int>(lines.size()) > height)
    lines.resize(static_cast<size_t>(std::max(height, 1)));
  return lines;
}

}  // namespace cairnmill

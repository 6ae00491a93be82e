#include "platform/terminal/terminal_options.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/console.h"

namespace cairnmill {
namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

}  // namespace

std::chrono::milliseconds EscDelay(const char* escDelayVariable) {
  constexpr std::chrono::milliseconds kDefault{25};
  if (escDelayVariable == nullptr) return kDefault;
  const std::string_view text(escDelayVariable);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > 10000) {
    return kDefault;
  }
  return std::chrono::milliseconds(value);
}

bool CodesetIsUtf8(std::string_view codeset) {
  const std::string name = Lower(codeset);
  return name == "utf-8" || name == "utf8";
}

HighBytes HighBytesOfCodeset(std::string_view codeset) {
  if (CodesetIsUtf8(codeset)) return HighBytes::kUtf8;
  const std::string name = Lower(codeset);
  // In an ASCII locale a high byte can only be a letter with the meta bit.
  if (name.empty() || name == "ansi_x3.4-1968" || name == "ascii" || name == "us-ascii") {
    return HighBytes::kMeta;
  }
  return HighBytes::kLocaleCharacters;
}

namespace {

std::string NeededSize() {
  return "Cairnmill needs " + std::to_string(Console::kColumns) + " x " +
         std::to_string(Console::kRows) + ";";
}

std::string ActualSize(int width, int height) {
  return "the terminal is " + std::to_string(width) + " x " + std::to_string(height) + ".";
}

}  // namespace

std::string TooSmallNotice(int width, int height) {
  return NeededSize() + " " + ActualSize(width, height);
}

std::vector<std::string> TooSmallNoticeLines(int width, int height) {
  const std::string notice = TooSmallNotice(width, height);
  if (static_cast<int>(notice.size()) <= width || height < 2) return {notice};
  return {NeededSize(), ActualSize(width, height)};
}

}  // namespace cairnmill

// Choices the terminal backend takes from its environment, kept apart from the terminal
// itself so they can be checked on their own.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_decoder.h"

namespace cairnmill {

// How long a lone Esc waits for a sequence to follow: 25 ms, or the ESCDELAY (in
// milliseconds) the user set, when it is a number.
std::chrono::milliseconds EscDelay(const char* escDelayVariable);

// How input bytes of 128 and above are read in a locale of this character set (as
// nl_langinfo(CODESET) names it).
HighBytes HighBytesOfCodeset(std::string_view codeset);
// Whether the locale's character set can show the Unicode glyphs.
bool CodesetIsUtf8(std::string_view codeset);

// What is shown while the terminal is smaller than the screen: the size needed, the size
// it has, what to do, and the way out (every other key is dropped meanwhile).
std::string TooSmallNotice(int width, int height);
// The notice wrapped at word breaks to a terminal `width` columns wide, at most `height`
// lines.
std::vector<std::string> TooSmallNoticeLines(int width, int height);

}  // namespace cairnmill

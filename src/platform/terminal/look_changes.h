// ncurses sets colours, attributes and the line-drawing set through the terminal's sgr
// capability, which starts from a full reset each time: xterm's puts ESC ( 0 ESC [ 0 m and
// then the colours again in front of every run of line-drawing characters, and as much
// behind it. Where the terminal would end up in the look it is in already, or differs in a
// colour or the character set only, the change is sent as just that difference.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cairnmill {

// What the terminal shows the next characters in, as far as the bytes sent tell: each part
// unknown until something sets it.
struct TerminalLook {
  struct Rendition {
    std::string foreground;  // as SGR spells it ("31", "38;5;16"); "" the default
    std::string background;
    uint32_t flags = 0;  // bit n: SGR n (bold 1 to crossed-out 9) is on
    bool operator==(const Rendition&) const = default;
  };
  std::optional<char> g0, g1;   // the character sets designated (B ASCII, 0 line drawing)
  std::optional<bool> shifted;  // shift out (G1 in use) rather than shift in
  std::optional<int> font;      // SGR 10 to 12: the Linux console's character mapping
  std::optional<Rendition> rendition;
  bool operator==(const TerminalLook&) const = default;
};

// The bytes of a frame with each run of look changes (with the cursor moves among them)
// shortened to the difference between the look before and after it; `look` is the look
// the terminal is in before the frame, and after it on return. A run holding anything not
// understood goes out as it is and leaves the look unknown.
std::string ShortenLookChanges(std::string_view frame, TerminalLook& look);

}  // namespace cairnmill

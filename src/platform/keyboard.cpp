#include "platform/keyboard.h"

namespace cairnmill {

uint8_t AltScanCode(char letter) {
  // Scan codes follow the rows of the PC keyboard, not the alphabet.
  static constexpr uint8_t kByLetter[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (letter >= 'a' && letter <= 'z') return kByLetter[letter - 'a'];
  if (letter >= 'A' && letter <= 'Z') return kByLetter[letter - 'A'];
  return 0;
}

std::optional<Key> ReadKeyNoWait(Keyboard& keyboard) {
  const std::optional<uint8_t> first = keyboard.TakeChar();
  if (!first) return std::nullopt;
  if (*first != 0) return Key::Char(*first);
  // An extended key arrives as its two characters together.
  return Key::Extended(WaitChar(keyboard));
}

uint8_t WaitChar(Keyboard& keyboard) {
  for (;;) {
    if (const std::optional<uint8_t> c = keyboard.TakeChar()) return *c;
    keyboard.WaitForInput(std::nullopt);
  }
}

Key WaitKey(Keyboard& keyboard) {
  const uint8_t first = WaitChar(keyboard);
  if (first != 0) return Key::Char(first);
  return Key::Extended(WaitChar(keyboard));
}

void WaitKeyPressed(Keyboard& keyboard) {
  while (!keyboard.WaitForInput(std::nullopt)) {
  }
}

}  // namespace cairnmill

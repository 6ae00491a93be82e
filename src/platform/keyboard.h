// The PC keyboard as the tool sees it: a stream of characters where an ordinary key is
// one character and an extended key is a zero followed by the PC scan code.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

namespace cairnmill {

// PC scan codes of the extended keys the tool knows.
namespace scan {
inline constexpr uint8_t kShiftTab = 15;
inline constexpr uint8_t kAltA = 30;  // A S D F G H J K L run 30 to 38
inline constexpr uint8_t kAltF = 33;
inline constexpr uint8_t kAltP = 25;
inline constexpr uint8_t kAltX = 45;
inline constexpr uint8_t kF1 = 59;  // F1 to F10 run 59 to 68
inline constexpr uint8_t kHome = 71;
inline constexpr uint8_t kUp = 72;
inline constexpr uint8_t kPageUp = 73;
inline constexpr uint8_t kLeft = 75;
inline constexpr uint8_t kRight = 77;
inline constexpr uint8_t kEnd = 79;
inline constexpr uint8_t kDown = 80;
inline constexpr uint8_t kPageDown = 81;
inline constexpr uint8_t kInsert = 82;
inline constexpr uint8_t kDelete = 83;
inline constexpr uint8_t kAltF1 = 104;  // Alt+F1 to Alt+F10 run 104 to 113
}  // namespace scan

namespace ascii {
inline constexpr uint8_t kBackspace = 8;
inline constexpr uint8_t kTab = 9;
inline constexpr uint8_t kEnter = 13;
inline constexpr uint8_t kEscape = 27;
}  // namespace ascii

// The scan code of Alt+letter (A-Z, either case), or 0 for anything else.
uint8_t AltScanCode(char letter);

// One key as read: an ordinary character, or an extended key's scan code.
struct Key {
  bool extended = false;
  uint8_t code = 0;

  static Key Char(uint8_t c) { return Key{false, c}; }
  static Key Extended(uint8_t scanCode) { return Key{true, scanCode}; }
  bool Is(uint8_t c) const { return !extended && code == c; }
  bool IsExtended(uint8_t scanCode) const { return extended && code == scanCode; }
  friend bool operator==(const Key&, const Key&) = default;
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Shows the screen, then sleeps until a character is waiting or the timeout has passed
  // (no timeout: until a character is waiting). Returns whether one is waiting. Never
  // takes the character.
  virtual bool WaitForInput(std::optional<std::chrono::milliseconds> timeout) = 0;
  // Takes the next waiting character, if there is one; does not wait.
  virtual std::optional<uint8_t> TakeChar() = 0;
};

// The keyboard operations the screens use, built on the two above.

// Reads one key without waiting: nothing, or an ordinary key, or an extended key.
std::optional<Key> ReadKeyNoWait(Keyboard& keyboard);
// Waits for one character and takes it (an extended key gives its zero first).
uint8_t WaitChar(Keyboard& keyboard);
// Waits for one whole key and takes it.
Key WaitKey(Keyboard& keyboard);
// Waits until a key is pressed without taking it; the next read gets it.
void WaitKeyPressed(Keyboard& keyboard);

}  // namespace cairnmill

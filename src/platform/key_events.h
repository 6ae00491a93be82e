// Keys as a console that reports key events tells them (the Windows console: the key's
// virtual-key code, the character it typed, the Alt, Ctrl and Shift states) turned into
// the PC's key characters. Kept apart from the console itself, so it is checked anywhere.
#pragma once

#include <cstdint>
#include <vector>

namespace cairnmill {

struct KeyEvent {
  bool down = true;
  uint16_t virtualKey = 0;
  char16_t character = 0;  // the UTF-16 unit the key typed, or 0
  uint32_t controlState = 0;
  uint16_t repeat = 1;
};

// The shift-state bits and virtual-key codes of the Windows console, by their values.
namespace key_event {
inline constexpr uint32_t kRightAlt = 0x0001;
inline constexpr uint32_t kLeftAlt = 0x0002;
inline constexpr uint32_t kRightCtrl = 0x0004;
inline constexpr uint32_t kLeftCtrl = 0x0008;
inline constexpr uint32_t kShift = 0x0010;

inline constexpr uint16_t kBackspace = 0x08;
inline constexpr uint16_t kTab = 0x09;
inline constexpr uint16_t kReturn = 0x0D;
inline constexpr uint16_t kShiftKey = 0x10;
inline constexpr uint16_t kControlKey = 0x11;
inline constexpr uint16_t kAltKey = 0x12;
inline constexpr uint16_t kEscape = 0x1B;
inline constexpr uint16_t kPageUp = 0x21;
inline constexpr uint16_t kPageDown = 0x22;
inline constexpr uint16_t kEnd = 0x23;
inline constexpr uint16_t kHome = 0x24;
inline constexpr uint16_t kLeft = 0x25;
inline constexpr uint16_t kUp = 0x26;
inline constexpr uint16_t kRight = 0x27;
inline constexpr uint16_t kDown = 0x28;
inline constexpr uint16_t kInsert = 0x2D;
inline constexpr uint16_t kDelete = 0x2E;
inline constexpr uint16_t kF1 = 0x70;  // F1 to F10 run 0x70 to 0x79
}  // namespace key_event

// Appends the key characters of one event to `keys` (an extended key as 0 and its scan
// code), once per repeat; a key released, a shift key alone or a character code page 437
// lacks gives none. Alt+letter and Alt+F1-F10 are extended keys; Ctrl+letter is 1 to 26;
// a character typed with Ctrl and Alt together (AltGr) is that character.
void AppendDosKeys(const KeyEvent& event, std::vector<uint8_t>& keys);

}  // namespace cairnmill

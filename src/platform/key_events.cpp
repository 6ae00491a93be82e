/*
 * Turns one console key event into bytes for the keyboard's character stream, where a zero
 * announces that a scan code follows. AppendDosKeys drops releases, gets the key's bytes from
 * KeysOf and appends them once per repeat. KeysOf goes by the virtual key first and falls back on
 * the typed character; the first match wins, so the order of its tests matters.
 */
#include "platform/key_events.h"

#include <algorithm>
#include <optional>

#include "platform/cp437.h"
#include "platform/keyboard.h"

namespace cairnmill {

namespace {

using namespace key_event;

std::optional<uint8_t> NavigationScanCode(uint16_t virtualKey) {
  switch (virtualKey) {
    case kHome:
      return scan::kHome;
    case kUp:
      return scan::kUp;
    case kPageUp:
      return scan::kPageUp;
    case kLeft:
      return scan::kLeft;
    case kRight:
      return scan::kRight;
    case kEnd:
      return scan::kEnd;
    case kDown:
      return scan::kDown;
    case kPageDown:
      return scan::kPageDown;
    case kInsert:
      return scan::kInsert;
    case kDelete:
      return scan::kDelete;
    default:
      return std::nullopt;
  }
}

bool IsLetterKey(uint16_t virtualKey) {
  return virtualKey >= 'A' && virtualKey <= 'Z';
}

bool IsFunctionKey(uint16_t virtualKey) {
  return virtualKey >= kF1 && virtualKey < kF1 + 10;
}

// The key's characters once, or nothing.
std::vector<uint8_t> KeysOf(const KeyEvent& event) {
  const bool alt = (event.controlState & (kLeftAlt | kRightAlt)) != 0;
  const bool ctrl = (event.controlState & (kLeftCtrl | kRightCtrl)) != 0;
  const bool shift = (event.controlState & kShift) != 0;
  const uint16_t key = event.virtualKey;
  if (key == kShiftKey || key == kControlKey || key == kAltKey) return {};
  if (IsFunctionKey(key)) {
    // Both scan code runs are consecutive, so one offset serves either: F10 gives 9, hence 68
    // plain or 113 with Alt.
    const auto number = static_cast<uint8_t>(key - kF1);
    return {0, static_cast<uint8_t>((alt ? scan::kAltF1 : scan::kF1) + number)};
  }
  if (const std::optional<uint8_t> navigation = NavigationScanCode(key)) return {0, *navigation};
  if (alt && !ctrl && IsLetterKey(key)) return {0, AltScanCode(static_cast<char>(key))};
  if (key == kTab)
    return shift ? std::vector<uint8_t>{0, scan::kShiftTab} : std::vector<uint8_t>{ascii::kTab};
  if (key == kReturn) return {ascii::kEnter};
  if (key == kBackspace) return {ascii::kBackspace};
  if (key == kEscape) return {ascii::kEscape};
  if (ctrl && !alt && IsLetterKey(key)) return {static_cast<uint8_t>(key - 'A' + 1)};
  // AltGr sets Ctrl and Alt together, so only Alt without Ctrl is dropped here.
  if (event.character == 0 || (alt && !ctrl)) return {};
  if (event.character < 0x20) return {static_cast<uint8_t>(event.character)};
  const std::optional<uint8_t> code = cp437::FromUnicode(event.character);
  // A lone zero would be taken for the start of an extended key and swallow the next character.
  if (!code || *code == 0) return {};
  return {*code};
}

}  // namespace

void AppendDosKeys(const KeyEvent& event, std::vector<uint8_t>& keys) {
  if (!event.down) return;
  const std::vector<uint8_t> once = KeysOf(event);
  // A repeat of 0 still counts as one press.
  for (uint16_t i = 0; i < std::max<uint16_t>(event.repeat, 1); ++i) {
    keys.insert(keys.end(), once.begin(), once.end());
  }
}

}  // namespace cairnmill

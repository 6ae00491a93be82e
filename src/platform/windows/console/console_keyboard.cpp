/*
 * Turns console input records into a queue of key bytes and sleeps while there are none.
 * WaitForInput loops over the same steps: end if signalled, draw, read, draw again, then sleep
 * until something may have changed. ReadEvents fills waiting_ and TakeChar empties it a byte at a
 * time, so a key of two bytes takes two calls.
 */
#include "platform/terminal/console_keyboard.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/exit_status.h"
#include "platform/key_events.h"

namespace cairnmill {

namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Ctrl+C as a key: its character, or C with Ctrl alone.
bool IsControlC(const KEY_EVENT_RECORD& key) {
  const bool ctrl = (key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) != 0;
  // AltGr arrives as Ctrl with Alt, so a character typed with it on the C key is not taken for
  // Ctrl+C.
  const bool alt = (key.dwControlKeyState & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) != 0;
  return key.bKeyDown &&
         (key.uChar.UnicodeChar == 3 || (key.wVirtualKeyCode == 'C' && ctrl && !alt));
}

bool HoldsAltX(const std::vector<uint8_t>& keys) {
  for (size_t i = 0; i + 1 < keys.size(); ++i) {
    if (keys[i] == 0 && keys[i + 1] == scan::kAltX) return true;
    // The byte after a 0 belongs to the same key; skipping it keeps it from being read as the
    // start of another pair.
    if (keys[i] == 0) ++i;
  }
  return false;
}

}  // namespace

bool ConsoleKeyboard::WaitForInput(std::optional<milliseconds> timeout) {
  const bool timed = timeout.has_value();
  const bool onlyLooking = timed && timeout->count() <= 0;
  const SteadyClock::time_point deadline = SteadyClock::now() + timeout.value_or(milliseconds(0));
  // `looked` grants a second reading even to a zero timeout: the first pass sleeps 0 ms, the next
  // one reads again and returns false if there is still no key.
  for (bool looked = false;; looked = true) {
    EndIfSignalled();
    display_.Present();
    ReadEvents();
    display_.Present();
    if (!display_.TooSmall() && !waiting_.empty()) return true;
    DWORD sleep = INFINITE;
    if (timed && (!display_.TooSmall() || onlyLooking)) {
      // Rounded up, so that 0.4 ms left sleeps 1 ms instead of spinning on sleeps of 0.
      const auto left = std::chrono::ceil<milliseconds>(deadline - SteadyClock::now());
      if (left <= milliseconds(0) && looked) return false;
      sleep = static_cast<DWORD>(std::max<int64_t>(left.count(), 0));
    }
    // Not every change of the window's size comes as an event (a window made larger than
    // its buffer, a console in a terminal): while the screen cannot be seen, the size is
    // looked at again four times a second.
    if (display_.TooSmall()) sleep = std::min<DWORD>(sleep, 250);
    const HANDLE wakers[] = {screen_.Input(), process_.EndingEvent()};
    WaitForMultipleObjects(2, wakers, FALSE, sleep);
  }
}

std::optional<uint8_t> ConsoleKeyboard::TakeChar() {
  if (waiting_.empty()) ReadEvents();
  if (waiting_.empty()) return std::nullopt;
  const uint8_t c = waiting_.front();
  waiting_.pop_front();
  return c;
}

void ConsoleKeyboard::ReadEvents() {
  DWORD count = 0;
  // Asked before each read, because ReadConsoleInputW blocks when no event is there.
  while (GetNumberOfConsoleInputEvents(screen_.Input(), &count) && count > 0) {
    INPUT_RECORD records[64];
    DWORD read = 0;
    if (!ReadConsoleInputW(screen_.Input(), records, 64, &read) || read == 0) return;
    std::vector<uint8_t> keys;
    for (DWORD i = 0; i < read; ++i) {
      const INPUT_RECORD& record = records[i];
      if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) display_.NoteResize();
      if (record.EventType != KEY_EVENT) continue;
      const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
      if (IsControlC(key)) {
        process_.NoteInterrupt();
        return;
      }
      AppendDosKeys(KeyEvent{key.bKeyDown != FALSE, key.wVirtualKeyCode,
                             static_cast<char16_t>(key.uChar.UnicodeChar), key.dwControlKeyState,
                             key.wRepeatCount},
                    keys);
    }
    // Drawn before the keys are judged, so a resize in this batch already counts for them.
    display_.Present();
    if (!display_.TooSmall()) {
      waiting_.insert(waiting_.end(), keys.begin(), keys.end());
    } else if (HoldsAltX(keys)) {
      process_.Exit(ExitCode(ExitStatus::kSuccess));
    }
  }
}

void ConsoleKeyboard::EndIfSignalled() {
  // A pending signal of 0 means none; otherwise EndBySignal does not return.
  if (const int signal = process_.PendingEndingSignal()) process_.EndBySignal(signal);
}

}  // namespace cairnmill

/*
 * Keys and checks share one queue of steps, added at the back and consumed from the front. Both
 * ways of reading input first run the checks waiting at the front, so a check sees the state left
 * by the keys scripted before it. Waiting leaves the key in the queue; only taking it removes it.
 */
#include "support/headless.h"

namespace cairnmill {

ScriptedKeyboard& ScriptedKeyboard::Type(std::string_view text) {
  for (const char c : text) Press(static_cast<uint8_t>(c));
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Press(uint8_t character) {
  steps_.emplace_back(character);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::PressExtended(uint8_t scanCode) {
  // One extended key is two steps, so it takes two TakeChar calls to read: zero first, then the
  // scan code.
  steps_.emplace_back(uint8_t{0});
  steps_.emplace_back(scanCode);
  return *this;
}

ScriptedKeyboard& ScriptedKeyboard::Then(std::function<void()> check) {
  steps_.emplace_back(std::move(check));
  return *this;
}

void ScriptedKeyboard::RunChecks() {
  while (!steps_.empty() && std::holds_alternative<std::function<void()>>(steps_.front())) {
    auto check = std::move(std::get<std::function<void()>>(steps_.front()));
    // The step leaves the queue before it runs, so a check that itself reads input does not run a
    // second time.
    steps_.pop_front();
    check();
  }
}

bool ScriptedKeyboard::WaitForInput(std::optional<std::chrono::milliseconds>) {
  RunChecks();
  // A wait on an empty script would never end: the test is over.
  if (steps_.empty()) throw ScriptEnded();
  return true;
}

std::optional<uint8_t> ScriptedKeyboard::TakeChar() {
  RunChecks();
  if (steps_.empty()) return std::nullopt;
  const uint8_t c = std::get<uint8_t>(steps_.front());
  steps_.pop_front();
  return c;
}

std::string HeadlessPlatform::TextAt(int row, int column, int length) const {
  return console.TextAt(row, column, length);
}

}  // namespace cairnmill

// The keyboard of the real terminal: bytes read from standard input, decoded into the
// PC's key characters. A wait shows the screen first and then sleeps in the kernel until
// input, a signal or the timeout; it is also where SIGINT, SIGTERM and SIGHUP end the tool.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>

#include "platform/key_decoder.h"
#include "platform/keyboard.h"
#include "platform/terminal/terminal_display.h"
#include "platform/terminal/terminal_process.h"

namespace cairnmill {

class TerminalKeyboard : public Keyboard {
 public:
  TerminalKeyboard(TerminalDisplay& display, TerminalProcess& process, HighBytes highBytes,
                   std::chrono::milliseconds escDelay);

  // While the terminal is too small to show the screen, a timeout (but a zero one) waits
  // on until the screen shows again: nothing drawn meanwhile could be seen.
  bool WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;
  std::optional<uint8_t> TakeChar() override;

 private:
  // Reads what standard input holds now. Keys typed while the screen cannot be seen are
  // dropped.
  void ReadInput(bool keep);
  // Settles a lone Esc (or a cut-off sequence) once the Esc delay has passed.
  void SettleEscapeIfDue();
  // How long the decoder's unfinished bytes wait for the rest.
  std::chrono::milliseconds PendingDelay() const;
  void EndIfSignalled();

  TerminalDisplay& display_;
  TerminalProcess& process_;
  KeyDecoder decoder_;
  std::chrono::milliseconds escDelay_;
  std::chrono::steady_clock::time_point lastByte_{};
  // Whether the bytes the decoder still holds were read while the screen could be seen.
  bool keepPending_ = true;
  std::deque<uint8_t> waiting_;
};

}  // namespace cairnmill

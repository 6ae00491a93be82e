// The Windows console, taken over for the tool: a screen buffer of its own made active
// (the console's own buffer, its contents and its scroll-back stay as they were), input
// as key events with Ctrl+C told apart, and everything handed back as it was found.
#pragma once

#include <windows.h>

#include <string>

namespace cairnmill {

class ConsoleScreen {
 public:
  // Throws std::runtime_error when standard input or output is no console.
  ConsoleScreen();
  ~ConsoleScreen() { Restore(); }
  ConsoleScreen(const ConsoleScreen&) = delete;
  ConsoleScreen& operator=(const ConsoleScreen&) = delete;

  // Puts back the modes, the cursor and the buffer found at start; once.
  void Restore();

  HANDLE Input() const { return input_; }
  HANDLE Output() const { return output_; }
  // The visible window of the buffer: its size and where it starts.
  int Columns() const;
  int Rows() const;
  COORD Origin() const;

 private:
  HANDLE input_ = INVALID_HANDLE_VALUE;
  HANDLE original_ = INVALID_HANDLE_VALUE;  // the buffer that was active
  HANDLE output_ = INVALID_HANDLE_VALUE;    // the one the tool draws on
  bool ownBuffer_ = false;
  DWORD inputMode_ = 0;
  DWORD outputMode_ = 0;
  CONSOLE_CURSOR_INFO cursor_{};
  bool restored_ = false;
};

}  // namespace cairnmill

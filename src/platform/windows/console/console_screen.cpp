#include "platform/terminal/console_screen.h"

#include <stdexcept>

namespace cairnmill {

namespace {

// The screen a crash hands back: a fault ends the process without unwinding, so the
// filter the system calls for it restores the console first.
ConsoleScreen* gTakenOver = nullptr;
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousFilter = nullptr;

LONG WINAPI RestoreOnFault(EXCEPTION_POINTERS* fault) {
  if (gTakenOver != nullptr) gTakenOver->Restore();
  return gPreviousFilter != nullptr ? gPreviousFilter(fault) : EXCEPTION_CONTINUE_SEARCH;
}

SMALL_RECT WindowOf(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!GetConsoleScreenBufferInfo(output, &info)) return SMALL_RECT{0, 0, 79, 24};
  return info.srWindow;
}

}  // namespace

ConsoleScreen::ConsoleScreen()
    : input_(GetStdHandle(STD_INPUT_HANDLE)), original_(GetStdHandle(STD_OUTPUT_HANDLE)) {
  if (!GetConsoleMode(input_, &inputMode_) || !GetConsoleMode(original_, &outputMode_)) {
    throw std::runtime_error("standard input and output must be a console");
  }
  GetConsoleCursorInfo(original_, &cursor_);
  // A buffer of the tool's own, as the alternate screen of a terminal: what the console
  // showed comes back whole when the tool ends.
  output_ =
      CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, CONSOLE_TEXTMODE_BUFFER, nullptr);
  ownBuffer_ = output_ != INVALID_HANDLE_VALUE && SetConsoleActiveScreenBuffer(output_);
  if (!ownBuffer_) {
    if (output_ != INVALID_HANDLE_VALUE) CloseHandle(output_);
    output_ = original_;
  }
  // Keys as events, Ctrl+C as the console's event (not a key), resizes told; no echo, no
  // line editing, no mouse selection that would freeze the screen.
  SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
  SetConsoleMode(output_, ENABLE_PROCESSED_OUTPUT);
  gTakenOver = this;
  gPreviousFilter = SetUnhandledExceptionFilter(RestoreOnFault);
}

void ConsoleScreen::Restore() {
  if (restored_) return;
  restored_ = true;
  if (gTakenOver == this) {
    gTakenOver = nullptr;
    SetUnhandledExceptionFilter(gPreviousFilter);
  }
  if (ownBuffer_) {
    // A console that shows a terminal (wine's) keeps the last frame when the buffers
    // change back: the tool's buffer is left blank, its cursor at the top.
    const SMALL_RECT window = WindowOf(output_);
    const DWORD cells = static_cast<DWORD>((window.Right - window.Left + 1)) *
                        static_cast<DWORD>((window.Bottom - window.Top + 1));
    DWORD written = 0;
    const COORD origin{window.Left, window.Top};
    FillConsoleOutputAttribute(output_, 0x07, cells, origin, &written);
    FillConsoleOutputCharacterW(output_, L' ', cells, origin, &written);
    SetConsoleCursorPosition(output_, origin);
    SetConsoleActiveScreenBuffer(original_);
    CloseHandle(output_);
    output_ = original_;
  }
  SetConsoleMode(input_, inputMode_);
  SetConsoleMode(original_, outputMode_);
  SetConsoleCursorInfo(original_, &cursor_);
  FlushConsoleInputBuffer(input_);
}

int ConsoleScreen::Columns() const {
  const SMALL_RECT window = WindowOf(output_);
  return window.Right - window.Left + 1;
}

int ConsoleScreen::Rows() const {
  const SMALL_RECT window = WindowOf(output_);
  return window.Bottom - window.Top + 1;
}

COORD ConsoleScreen::Origin() const {
  const SMALL_RECT window = WindowOf(output_);
  return COORD{window.Left, window.Top};
}

}  // namespace cairnmill

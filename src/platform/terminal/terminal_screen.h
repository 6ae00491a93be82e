// The terminal taken over through ncursesw for the length of one run: the alternate
// screen, key input byte by byte, no echo, colours. Handing it back is idempotent and
// happens at the latest when the object goes.
#pragma once

#include <chrono>

#include "platform/key_decoder.h"
#include "platform/terminal/colour_map.h"
#include "platform/terminal/frame_output.h"

namespace cairnmill {

class TerminalScreen {
 public:
  // Takes over the terminal on standard input and output; throws std::runtime_error when
  // it cannot (an unknown terminal type, say).
  TerminalScreen();
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Hands the terminal back as it was found: the normal screen, the cursor shown, the
  // modes restored.
  void Restore();

  // Reads the size after a SIGWINCH; returns whether it changed (the whole screen is then
  // written again).
  bool ApplyResize();
  // Whether the terminal's size now differs from the size the screen was drawn for.
  bool SizeDiffersFromShown() const;
  // Puts the terminal back in the tool's modes after the process was stopped and
  // continued; the whole screen is written again.
  void Resume();
  FrameOutput& Output() { return output_; }
  int Columns() const;
  int Rows() const;

  bool Unicode() const { return unicode_; }
  // Colours the terminal shows (0 without colour).
  int Colours() const { return colours_; }
  int ColourPairs() const { return colourPairs_; }
  ColourClass Colouring() const { return colourClass_; }
  // Whether the terminal can hide its cursor (terminfo civis).
  bool CanHideCursor() const { return canHideCursor_; }
  HighBytes InputHighBytes() const { return highBytes_; }
  std::chrono::milliseconds EscDelay() const { return escDelay_; }

 private:
  FrameOutput output_;
  bool open_ = false;
  bool canHideCursor_ = true;
  ColourClass colourClass_ = ColourClass::kMono;
  bool unicode_ = false;
  int colours_ = 0;
  int colourPairs_ = 0;
  HighBytes highBytes_ = HighBytes::kUtf8;
  std::chrono::milliseconds escDelay_{25};
};

}  // namespace cairnmill

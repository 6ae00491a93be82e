// Sends each frame to the terminal in one write; a frame too big for one write the kernel
// hands over whole (over 2,048 bytes) goes out wrapped in synchronized output (CSI ? 2026
// h ... l; terminals without it ignore the pair), so a terminal never shows half a frame. ncurses
// writes to a descriptor of its own; for the length of a frame that descriptor points at a
// memory file, whose bytes then go out at once.
//
// ncurses ends every frame by putting the terminal back to plain colours and begins the
// next one by setting them again. Where a frame sets its colours once (a clock tick) and
// the next begins by setting the same ones, both the reset and the repeat are left out:
// the reset is held back and sent before anything else that needs plain colours. What
// each run of changes of look then costs is cut to what it changes (look_changes.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/terminal/look_changes.h"

namespace cairnmill {

// The colours a frame left the terminal in, while the reset ncurses ended it with is held.
struct ColourCarry {
  std::string heldReset;  // the reset not sent yet; empty: the terminal is as ncurses thinks
  std::string setting;    // the one run of colours and attributes that frame set
};

// The bytes of a frame as ncurses wrote it that the terminal needs, given what the frame
// before left (updated for the next one).
std::string CarryColours(std::string_view frame, ColourCarry& carry);

class FrameOutput {
 public:
  // Duplicates standard output; throws std::runtime_error when it cannot.
  FrameOutput();
  ~FrameOutput();
  FrameOutput(const FrameOutput&) = delete;
  FrameOutput& operator=(const FrameOutput&) = delete;

  // The stream to hand to ncurses (its own descriptor on the terminal).
  FILE* CursesStream() const { return stream_; }
  // From here on ncurses' output is collected.
  void Begin();
  // Sends what was collected in one write (nothing when it is empty); ncurses writes to
  // the terminal again.
  void End();
  // Sends bytes of no frame (a mode change) to the terminal at once.
  void SendNow(std::string_view bytes);
  // Sends a held colour reset, so what follows outside a frame starts from plain colours.
  void SettleColours();
  // The terminal was reset behind ncurses' back (a stop and continue): nothing is held,
  // and its look is not known.
  void ForgetColours() {
    carry_ = {};
    look_ = {};
  }

 private:
  std::string TakeCollected();
  void Close();

  FILE* stream_ = nullptr;
  int cursesFd_ = -1;
  int terminalFd_ = -1;
  int memoryFd_ = -1;
  bool collecting_ = false;
  ColourCarry carry_;
  TerminalLook look_;  // as the bytes sent so far left it
};

}  // namespace cairnmill

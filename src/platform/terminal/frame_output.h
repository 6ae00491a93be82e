// Sends each frame to the terminal in one write, wrapped in synchronized output
// (CSI ? 2026 h ... l; terminals without it ignore the pair), so a slow link never shows a
// half-drawn frame. ncurses writes to a descriptor of its own; for the length of a frame
// that descriptor points at a memory file, whose bytes then go out at once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace cairnmill {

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

 private:
  std::string TakeCollected();
  void Close();

  FILE* stream_ = nullptr;
  int cursesFd_ = -1;
  int terminalFd_ = -1;
  int memoryFd_ = -1;
  bool collecting_ = false;
};

}  // namespace cairnmill

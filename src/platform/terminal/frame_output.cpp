#include "platform/terminal/frame_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/full_io.h"
#include "platform/terminal/frame_pieces.h"

namespace cairnmill {
namespace {

constexpr std::string_view kBeginSynchronized = "\x1b[?2026h";
constexpr std::string_view kEndSynchronized = "\x1b[?2026l";
// A write of at most this many bytes reaches the terminal whole: the kernel's terminal
// layer passes a longer write on in pieces of 2,048 bytes (not PIPE_BUF, which holds for
// pipes), and a terminal may paint between them. Longer frames, and only they, need the
// synchronized-output pair.
constexpr size_t kWholeWrite = 2048;

bool HoldsReset(std::string_view run) {
  return run.find("\x1b[m") != std::string_view::npos ||
         run.find("\x1b[0m") != std::string_view::npos;
}

// What is lost on a terminal that fails is lost: the next frame repaints.
void Send(int fd, std::string_view bytes) {
  WriteFull(fd, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

std::string CarryColours(std::string_view frame, ColourCarry& carry) {
  const std::vector<Piece> pieces = Pieces(frame);
  auto text = [&](const Piece& piece) {
    return frame.substr(piece.begin, piece.end - piece.begin);
  };

  // The reset ncurses ends with: the last run of attributes, followed by neutral pieces only.
  std::optional<size_t> reset;
  for (size_t i = pieces.size(); i-- > 0;) {
    if (pieces[i].part == Part::kNeutral) continue;
    if (pieces[i].part == Part::kAttribute && HoldsReset(text(pieces[i]))) reset = i;
    break;
  }
  // The frame's own setting: its one run of attributes besides the reset.
  std::optional<size_t> setting;
  int runs = 0;
  for (size_t i = 0; i < pieces.size(); ++i) {
    if (pieces[i].part != Part::kAttribute || (reset && i == *reset)) continue;
    ++runs;
    setting = i;
  }
  const bool holdable = reset && runs == 1;

  // The first piece that is more than a cursor move: if the terminal still shows the last
  // frame's setting and this one sets the same again, that run is left out.
  std::optional<size_t> repeated;
  size_t first = 0;
  while (first < pieces.size() && pieces[first].part == Part::kNeutral) ++first;
  std::string shown;
  if (!carry.heldReset.empty() && first < pieces.size()) {
    if (pieces[first].part == Part::kAttribute && text(pieces[first]) == carry.setting) {
      repeated = first;
    } else {
      shown = carry.heldReset;  // ncurses counts on plain colours here
    }
  }
  for (size_t i = 0; i < pieces.size(); ++i) {
    if ((repeated && i == *repeated) || (holdable && i == *reset)) continue;
    shown.append(text(pieces[i]));
  }
  if (holdable) {
    carry = ColourCarry{std::string(text(pieces[*reset])), std::string(text(pieces[*setting]))};
  } else if (first < pieces.size()) {
    carry = {};  // the frame's own reset (or none) left the terminal as ncurses thinks
  }
  return shown;
}

FrameOutput::FrameOutput() {
  terminalFd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  cursesFd_ = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  memoryFd_ = memfd_create("cairnmill-frame", MFD_CLOEXEC);
  if (cursesFd_ >= 0) stream_ = fdopen(cursesFd_, "w");
  if (terminalFd_ < 0 || memoryFd_ < 0 || stream_ == nullptr) {
    Close();
    throw std::runtime_error("cannot prepare the terminal's output");
  }
}

FrameOutput::~FrameOutput() {
  if (collecting_) End();
  Close();
}

void FrameOutput::Close() {
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
  } else if (cursesFd_ >= 0) {
    close(cursesFd_);
  }
  cursesFd_ = -1;
  for (int* fd : {&terminalFd_, &memoryFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
}

void FrameOutput::Begin() {
  if (collecting_) return;
  std::fflush(stream_);
  collecting_ = dup2(memoryFd_, cursesFd_) >= 0;
}

void FrameOutput::End() {
  if (!collecting_) return;
  std::fflush(stream_);
  dup2(terminalFd_, cursesFd_);
  collecting_ = false;
  const std::string frame = ShortenLookChanges(CarryColours(TakeCollected(), carry_), look_);
  if (frame.empty()) return;
  if (frame.size() <= kWholeWrite) {
    Send(terminalFd_, frame);
    return;
  }
  std::string wrapped;
  wrapped.reserve(frame.size() + kBeginSynchronized.size() + kEndSynchronized.size());
  wrapped.append(kBeginSynchronized).append(frame).append(kEndSynchronized);
  Send(terminalFd_, wrapped);
}

void FrameOutput::SettleColours() {
  if (carry_.heldReset.empty()) return;
  const std::string reset = carry_.heldReset;
  carry_ = {};
  Send(terminalFd_, ShortenLookChanges(reset, look_));
}

void FrameOutput::SendNow(std::string_view bytes) {
  Send(terminalFd_, bytes);
}

std::string FrameOutput::TakeCollected() {
  struct stat info {};
  if (fstat(memoryFd_, &info) != 0 || info.st_size <= 0) return {};
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  const ssize_t got = pread(memoryFd_, bytes.data(), bytes.size(), 0);
  bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
  if (ftruncate(memoryFd_, 0) != 0) bytes.clear();
  lseek(memoryFd_, 0, SEEK_SET);
  return bytes;
}

}  // namespace cairnmill

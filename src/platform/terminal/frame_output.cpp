#include "platform/terminal/frame_output.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <span>
#include <stdexcept>
#include <string_view>

#include "platform/full_io.h"

namespace cairnmill {
namespace {

constexpr std::string_view kBeginSynchronized = "\x1b[?2026h";
constexpr std::string_view kEndSynchronized = "\x1b[?2026l";

// What is lost on a terminal that fails is lost: the next frame repaints.
void Send(int fd, std::string_view bytes) {
  WriteFull(fd, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

}  // namespace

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
  const std::string frame = TakeCollected();
  if (frame.empty()) return;
  std::string wrapped;
  wrapped.reserve(frame.size() + kBeginSynchronized.size() + kEndSynchronized.size());
  wrapped.append(kBeginSynchronized).append(frame).append(kEndSynchronized);
  Send(terminalFd_, wrapped);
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

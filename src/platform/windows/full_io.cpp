/*
 * Moves whole spans of bytes between memory and a file, working on the Win32 handle beneath a CRT
 * descriptor. Reads and writes loop until the span is done, since one call may move less than was
 * asked. A read stops early at the end of the file and returns the shorter count, while a write is
 * all or nothing to its caller. Failures reach the caller through errno.
 */
#include "platform/full_io.h"

#include <io.h>

#include <algorithm>
#include <cerrno>

#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

// One call moves at most this much, well within a DWORD.
constexpr size_t kMostAtOnce = size_t{1} << 30;

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Splits an offset into the two 32-bit halves the system takes: 0x180000000 becomes Offset
// 0x80000000 and OffsetHigh 1.
OVERLAPPED At(int64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(static_cast<uint64_t>(offset) & 0xFFFFFFFFu);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(offset) >> 32);
  return at;
}

int ErrnoOf(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    default:
      return EIO;
  }
}

}  // namespace

std::optional<size_t> ReadFullAt(int fd, std::span<uint8_t> bytes, int64_t offset) {
  const HANDLE file = HandleOf(fd);
  size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(offset + static_cast<int64_t>(done));
    DWORD got = 0;
    const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kMostAtOnce));
    if (!ReadFile(file, bytes.data() + done, want, &got, &at)) {
      const DWORD error = GetLastError();
      // With an offset given, reading at or past the end fails with this error, so it has to be
      // told apart from a real failure.
      if (error == ERROR_HANDLE_EOF) break;
      errno = ErrnoOf(error);
      return std::nullopt;
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

namespace {

// The loop of both writes: at `offset` when one is given, else where the handle stands.
bool WriteAll(int fd, std::span<const uint8_t> bytes, std::optional<int64_t> offset) {
  const HANDLE file = HandleOf(fd);
  size_t done = 0;
  while (done < bytes.size()) {
    OVERLAPPED at = At(offset.value_or(0) + static_cast<int64_t>(done));
    DWORD written = 0;
    const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kMostAtOnce));
    // With no OVERLAPPED the system writes at the handle's own position and moves it on; `at` is
    // then left unused.
    if (!WriteFile(file, bytes.data() + done, want, &written, offset ? &at : nullptr)) {
      errno = ErrnoOf(GetLastError());
      return false;
    }
    // A call that succeeds without writing would keep this loop going for ever.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    done += written;
  }
  return true;
}

}  // namespace

bool WriteFullAt(int fd, std::span<const uint8_t> bytes, int64_t offset) {
  return WriteAll(fd, bytes, offset);
}

bool WriteFull(int fd, std::span<const uint8_t> bytes) {
  return WriteAll(fd, bytes, std::nullopt);
}

}  // namespace cairnmill

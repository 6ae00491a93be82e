/*
 * Transfers a whole buffer through calls that may move only part of it. Each loop counts the bytes
 * done and starts the next call there, in the buffer and, for the calls at an offset, in the file.
 */
#include "platform/full_io.h"

#include <unistd.h>

#include <cerrno>

namespace cairnmill {

std::optional<size_t> ReadFullAt(int fd, std::span<uint8_t> bytes, int64_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done,
                              static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    // If 10 bytes are wanted and 4 arrive, the next pread asks for 6 at offset + 4.
    done += static_cast<size_t>(got);
  }
  return done;
}

namespace {

// The loop of both writes: `put` writes from `done` on.
template <typename Put>
bool WriteAllWith(std::span<const uint8_t> bytes, const Put& put) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = put(done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so the caller gets EIO rather than a stale value.
      if (written == 0) errno = EIO;
      return false;
    }
    done += static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

bool WriteFullAt(int fd, std::span<const uint8_t> bytes, int64_t offset) {
  return WriteAllWith(bytes, [&](size_t done) {
    return pwrite(fd, bytes.data() + done, bytes.size() - done,
                  static_cast<off_t>(offset + static_cast<int64_t>(done)));
  });
}

bool WriteFull(int fd, std::span<const uint8_t> bytes) {
  return WriteAllWith(
      bytes, [&](size_t done) { return write(fd, bytes.data() + done, bytes.size() - done); });
}

}  // namespace cairnmill

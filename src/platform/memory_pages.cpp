/*
 * Asks the kernel to fault in a buffer's whole pages for writing with one madvise call, and does
 * nothing when built without MADV_POPULATE_WRITE.
 */
#include "platform/memory_pages.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace cairnmill {

namespace {

// Below this a few faults cost no more than the call.
constexpr size_t kWorthPreparing = size_t{64} << 10;

}  // namespace

void PreparePagesForWriting(void* begin, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
  if (bytes < kWorthPreparing) return;
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, a buffer at 5000 starts from 8192, and an end at 20000 rounds down to
  // 16384.
  const auto start = (reinterpret_cast<uintptr_t>(begin) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<uintptr_t>(begin) + bytes) & ~(page - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_WRITE);
#else
  static_cast<void>(begin);
  static_cast<void>(bytes);
#endif
}

}  // namespace cairnmill

// Out of memory on purpose: a limit on the address space (as ulimit -v sets), so that the
// next large allocation fails.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace cairnmill::testing {

// AddressSanitizer reserves terabytes of address space and cannot run under such a limit.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressLimitsWork = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressLimitsWork = false;
#else
inline constexpr bool kAddressLimitsWork = true;
#endif
#else
inline constexpr bool kAddressLimitsWork = true;
#endif

// The process's address space in bytes (VmSize), or 0.
inline long long AddressSpaceInUse() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long long kilobytes = 0;
  while (status >> key) {
    if (key == "VmSize:" && status >> kilobytes) return kilobytes * 1024;
  }
  return 0;
}

// For a child process that is about to fail: no more address space, and the memory the
// allocator still holds taken, but for `spare` bytes set aside beforehand in one piece.
// An allocation larger than that then fails. Returns false when the limit cannot be set.
inline bool LeaveOnlySpareMemory(size_t spare) {
  void* const setAside = std::malloc(spare);
  const long long inUse = AddressSpaceInUse();
  const rlimit limit{static_cast<rlim_t>(inUse), static_cast<rlim_t>(inUse)};
  if (setAside == nullptr || inUse == 0 || setrlimit(RLIMIT_AS, &limit) != 0) return false;
  // What the allocator can still hand out is taken and never given back. Each block goes
  // through a volatile, or the compiler may leave out allocations that nothing uses (as
  // clang does, turning the loop into one that never ends).
  for (size_t size = size_t{1} << 20; size >= 16; size /= 2) {
    void* volatile taken = std::malloc(size);
    while (taken != nullptr) taken = std::malloc(size);
  }
  std::free(setAside);
  return true;
}

}  // namespace cairnmill::testing

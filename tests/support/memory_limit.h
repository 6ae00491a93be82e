// Out of memory on purpose: a limit on the address space (as ulimit -v sets) a little
// above what the process uses now, so the next large allocation fails.
#pragma once

#include <sys/resource.h>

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

// Leaves `headroom` bytes of address space; for a child process that is about to fail.
inline bool LimitAddressSpace(long long headroom) {
  const long long inUse = AddressSpaceInUse();
  if (inUse == 0) return false;
  const rlimit limit{static_cast<rlim_t>(inUse + headroom), static_cast<rlim_t>(inUse + headroom)};
  return setrlimit(RLIMIT_AS, &limit) == 0;
}

}  // namespace cairnmill::testing

#include "support/wad_fixture.h"

namespace cairnmill::testing {

// A level of `count` empty lumps: the build must hold a directory entry for each, far
// more memory than a few megabytes of headroom leave.
inline std::string LevelOfManyLumps(int count) {
  std::vector<TestLump> lumps{{"E1M1", ""}};
  lumps.resize(static_cast<size_t>(count) + 1, TestLump{"THINGS", ""});
  lumps.push_back({"BLOCKMAP", "b"});
  return WadBytes(lumps);
}

}  // namespace cairnmill::testing

#include <algorithm>

#include "platform/full_io.h"

namespace cairnmill {

std::optional<std::string> ReadWhole(int fd) {
  // Blocks as big as what was read so far: a listing of a big folder is megabytes.
  std::string text;
  std::optional<size_t> got;
  size_t block = 0;
  do {
    const size_t at = text.size();
    block = std::max<size_t>(at, 64 * 1024);
    text.resize(at + block);
    got = ReadFullAt(fd, {reinterpret_cast<uint8_t*>(text.data() + at), block},
                     static_cast<int64_t>(at));
    text.resize(got ? at + *got : at);
  } while (got && *got == block);
  if (!got) return std::nullopt;
  return text;
}

}  // namespace cairnmill

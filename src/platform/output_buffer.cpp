// What the output does with its buffer, the same on every system: the writes themselves
// are the system's.
#include <algorithm>

#include "platform/wad_files.h"

namespace cairnmill {

void OutputFile::Overwrite(int64_t offset, std::span<const uint8_t> bytes) {
  Flush();
  WriteAt(offset, bytes);
}

void OutputFile::Append(std::span<const uint8_t> bytes) {
  while (!bytes.empty()) {
    const size_t chunk = std::min(kCopyBufferSize - used_, bytes.size());
    if (used_ == 0 && blockCheck_) blockCheck_();
    std::copy_n(bytes.begin(), chunk, buffer_.get() + used_);
    used_ += chunk;
    bytes = bytes.subspan(chunk);
    if (used_ == kCopyBufferSize) Flush();
  }
}

void OutputFile::AppendFrom(const SourceFile& source, int64_t sourceOffset, int64_t length,
                            const CopiedBytes* shown) {
  while (length > 0) {
    if (used_ == 0 && blockCheck_) blockCheck_();
    const auto chunk = static_cast<size_t>(
        std::min<int64_t>(length, static_cast<int64_t>(kCopyBufferSize - used_)));
    // Read straight into the output buffer: one copy in, one copy out, as a plain copy.
    const std::span<uint8_t> room(buffer_.get() + used_, chunk);
    if (source.ReadAt(sourceOffset, room) != chunk) {
      throw ReadError("the file ended early (was it changed during the build?)");
    }
    if (shown != nullptr) (*shown)(sourceOffset, room);
    used_ += chunk;
    sourceOffset += static_cast<int64_t>(chunk);
    length -= static_cast<int64_t>(chunk);
    if (used_ == kCopyBufferSize) Flush();
  }
}

}  // namespace cairnmill

/*
 * Gives lump readers and writers their shared steps: reads that check bounds first, little-endian
 * appends to a byte vector, and block-wise handing on to a sink. A read outside the lump ends in a
 * ResourceFormatError that names it.
 */
#include "wad/lump_bytes.h"

#include <algorithm>

namespace cairnmill {

// Clearing first leaves zero bytes after a short name; a name longer than the field is cut.
void PutName(std::string_view name, std::span<uint8_t> field) {
  std::fill(field.begin(), field.end(), uint8_t{0});
  std::copy_n(name.begin(), std::min(name.size(), field.size()), field.begin());
}

void LumpReader::Need(size_t at, size_t length) const {
  // Written without at + length, which could wrap around. With 10 bytes, a read of 4 at 8 fails
  // because only 2 remain.
  if (at > bytes_.size() || length > bytes_.size() - at) Fail("cut short");
}

void LumpReader::Fail(const std::string& reason) const {
  throw ResourceFormatError(lumpName_ + ": " + reason);
}

uint8_t LumpReader::ByteAt(size_t at) const {
  Need(at, 1);
  return bytes_[at];
}

int16_t LumpReader::Int16At(size_t at) const {
  Need(at, 2);
  return static_cast<int16_t>(Little16(bytes_, at));
}

int32_t LumpReader::Int32At(size_t at) const {
  Need(at, 4);
  return static_cast<int32_t>(Little32(bytes_, at));
}

std::string LumpReader::NameAt(size_t at, size_t length) const {
  Need(at, length);
  return CanonicalName(std::string_view(reinterpret_cast<const char*>(bytes_.data()) + at, length));
}

void SinkBuffer::Put(std::span<const uint8_t> bytes) {
  // What is held goes out before a large piece passes straight through, which keeps the bytes in
  // order.
  if (block_.size() + bytes.size() > kBlockSize) Flush();
  if (bytes.size() >= kBlockSize) return sink_(bytes);
  if (block_.capacity() == 0) block_.reserve(kBlockSize);
  block_.insert(block_.end(), bytes.begin(), bytes.end());
}

void SinkBuffer::Flush() {
  if (!block_.empty()) sink_(block_);
  // Clearing keeps the capacity, so the block is reserved once. Callers must flush after their
  // last Put, as no destructor does it.
  block_.clear();
}

void AppendInt16(Bytes& out, int16_t value) {
  out.resize(out.size() + 2);
  PutLittle16(static_cast<uint16_t>(value), out, out.size() - 2);
}

void AppendInt32(Bytes& out, int32_t value) {
  out.resize(out.size() + 4);
  PutInt32(out, out.size() - 4, value);
}

void PutInt32(Bytes& out, size_t at, int32_t value) {
  PutLittle32(static_cast<uint32_t>(value), out, at);
}

void AppendName(Bytes& out, std::string_view name, size_t length) {
  out.resize(out.size() + length);
  PutName(name, std::span(out).last(length));
}

}  // namespace cairnmill

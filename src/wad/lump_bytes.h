// Reading and writing the little-endian fields and 8-byte names that resource lumps are
// made of, with every read checked against the lump's size.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "wad/wad_error.h"
#include "wad/wad_format.h"

namespace cairnmill {

using Bytes = std::vector<uint8_t>;

// A resource lump whose contents do not fit its format; the message names the lump (and,
// once the build has said which, the source).
struct ResourceFormatError : WadError {
  explicit ResourceFormatError(const std::string& message)
      : WadError(WadErrorKind::kDamaged, "", message) {}
};

// Eight bytes: the name, then zero bytes.
void PutName(std::string_view name, std::span<uint8_t> field);

class LumpReader {
 public:
  LumpReader(std::span<const uint8_t> bytes, std::string lumpName)
      : bytes_(bytes), lumpName_(std::move(lumpName)) {}

  size_t Size() const { return bytes_.size(); }
  int16_t Int16At(size_t at) const;
  int32_t Int32At(size_t at) const;
  uint8_t ByteAt(size_t at) const;
  // `length` name bytes at `at`, as CanonicalName gives them.
  std::string NameAt(size_t at, size_t length = 8) const;
  [[noreturn]] void Fail(const std::string& reason) const;

 private:
  void Need(size_t at, size_t length) const;

  std::span<const uint8_t> bytes_;
  std::string lumpName_;
};

// Where a lump's bytes go as they are made, a piece at a time, in order.
using LumpSink = std::function<void(std::span<const uint8_t> bytes)>;

// A lump whose bytes are made as they are written (a map lump whose resources are
// renamed): read from its source a block at a time, rewritten and handed on, so that no
// lump is held whole however large it is.
class LumpProducer {
 public:
  virtual ~LumpProducer() = default;
  // Hands the lump's bytes to `sink` in order. Throws WadError.
  virtual void Produce(const LumpSink& sink) const = 0;
  // How many bytes Produce hands on (made and counted where nothing else tells).
  virtual int64_t Size() const = 0;
};

// Hands bytes put in small pieces on to a sink in blocks, so that a writer of many short
// pieces costs the sink one call a block; a piece of a block or more goes straight on.
class SinkBuffer {
 public:
  explicit SinkBuffer(const LumpSink& sink) : sink_(sink) {}
  void Put(std::span<const uint8_t> bytes);
  void Put(std::string_view text) {
    Put(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  }
  // What is held goes on now.
  void Flush();

 private:
  static constexpr size_t kBlockSize = size_t{64} << 10;
  const LumpSink& sink_;
  std::vector<uint8_t> block_;  // reserved once, when first used
};

void AppendInt16(Bytes& out, int16_t value);
void AppendInt32(Bytes& out, int32_t value);
void AppendName(Bytes& out, std::string_view name, size_t length = 8);
void PutInt32(Bytes& out, size_t at, int32_t value);

}  // namespace cairnmill

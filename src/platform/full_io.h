// Whole reads and writes at an offset: the one loop that goes on through short counts and
// interrupted calls, for every file the tool reads or writes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cairnmill {

// Reads bytes.size() bytes at `offset`, fewer only at the end of the file. Returns how
// many were read, or nothing (errno set) when a read fails.
std::optional<size_t> ReadFullAt(int fd, std::span<uint8_t> bytes, int64_t offset);
// Writes all of `bytes` at `offset`; false (errno set) when a write fails or writes nothing.
bool WriteFullAt(int fd, std::span<const uint8_t> bytes, int64_t offset);
// Writes all of `bytes` where the descriptor stands (a pipe, a terminal); false (errno
// set) when a write fails or writes nothing.
bool WriteFull(int fd, std::span<const uint8_t> bytes);
// The whole file from its start to its end; nothing (errno set) when a read fails.
std::optional<std::string> ReadWhole(int fd);

}  // namespace cairnmill

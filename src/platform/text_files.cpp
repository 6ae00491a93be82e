#include "platform/text_files.h"

#include <cstdint>
#include <span>

#include "platform/wad_files.h"

namespace cairnmill {

namespace {

// More than any slot file; a name given by mistake (an IWAD, a device) stops here.
constexpr int64_t kLargestTextFile = 4 << 20;

}  // namespace

std::string ReadTextFile(const std::string& path) {
  const SourceFile file(path);
  if (file.Size() > kLargestTextFile) throw ReadError("too large for a text file");
  std::string text(static_cast<size_t>(file.Size()), '\0');
  const size_t read =
      file.ReadAt(0, std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()), text.size()));
  text.resize(read);
  return text;
}

void ReplaceTextFile(const std::string& path, std::string_view text) {
  OutputFile output(path);
  output.Append(
      std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  output.Commit();
}

}  // namespace cairnmill

// Arbitrary bytes as a source WAD: the builder must either write a well-formed PWAD or
// report an error, never crash, hang, read out of bounds or leave a file behind.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "wad/pwad_writer.h"
#include "wad/source_wad.h"
#include "wad/wad_summary.h"

namespace {

using namespace cairnmill;

// The directory fuzz/run.sh made for the run (it removes it afterwards), else one made
// here; tmpfs when there is one, so the flush to disk after each build costs next to nothing.
const std::string& WorkDirectory() {
  // Never destroyed: the clean-up at exit still needs it.
  static const std::string& path = *new std::string([] {
    if (const char* given = std::getenv("CAIRNMILL_FUZZ_DIR")) return std::string(given);
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : P_tmpdir;
    std::string pattern = std::string(base) + "/cairnmill-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    // libFuzzer may end with _Exit, which skips this; run.sh does not rely on it.
    std::atexit([] { std::filesystem::remove_all(WorkDirectory()); });
    return pattern;
  }());
  return path;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

int32_t Int32At(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  return static_cast<int32_t>(value);
}

// What every output must be: exactly header, data and directory, every lump inside the data.
void CheckOutput(const std::string& output, const std::vector<WadDirectoryEntry>& directory) {
  if (output.size() < 12 || output.compare(0, 4, "PWAD") != 0) std::abort();
  const int32_t count = Int32At(output, 4);
  const int32_t offset = Int32At(output, 8);
  if (count != static_cast<int32_t>(directory.size()) - 1) std::abort();
  if (offset < 12 ||
      static_cast<size_t>(offset) + 16 * static_cast<size_t>(count) != output.size()) {
    std::abort();
  }
  for (int32_t i = 0; i < count; ++i) {
    const size_t at = static_cast<size_t>(offset) + 16 * static_cast<size_t>(i);
    const int32_t lumpOffset = Int32At(output, at);
    const int32_t lumpSize = Int32At(output, at + 4);
    if (lumpSize < 0 || lumpOffset < 12 || int64_t{lumpOffset} + lumpSize > offset) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source = WorkDirectory() + "/SOURCE.WAD";
  const std::string output = WorkDirectory() + "/OUTPUT.WAD";
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // Every slot takes its own level from the fuzzed file, and E3M9 takes E1M1 as well,
  // so the same file is opened and searched many times.
  const SlotRequests requests = [&](int e, int m) -> std::optional<LevelRequest> {
    if (e == 3 && m == 9) return LevelRequest{source, 1, 1};
    return LevelRequest{source, e, m};
  };
  BuildObserver quiet;
  std::vector<WadDirectoryEntry> directory;
  unlink(output.c_str());
  const BuildOutcome outcome = WritePwad(output, requests, quiet, directory);
  if (outcome.Ok()) {
    CheckOutput(ReadAll(output), directory);
  } else if (access(output.c_str(), F_OK) == 0) {
    std::abort();  // a failed build must not leave an output
  }
  try {
    SummariseWad(source);
  } catch (const SourceFailure&) {
  }
  // Nothing but the two files may be left: no temporary output.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(WorkDirectory())) {
    ++entries;
  }
  if (entries > 2) std::abort();
  return 0;
}

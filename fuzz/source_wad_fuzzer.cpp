// Arbitrary bytes as a source WAD: the builder must either write a well-formed PWAD whose
// levels are, lump for lump and byte for byte, the source's levels as the tests' own
// parser finds them, or report an error; never crash, hang, read out of bounds or leave
// a file behind.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/wad_reader.h"
#include "wad/pwad_writer.h"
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

using testing::Int32At;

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

// The targets of one build and the source level each takes: every ExMy slot and MAP01
// to MAP40 from their own names, and some across the two kinds.
struct Slot {
  MapName target;
  MapName source;
};
std::vector<Slot> Slots() {
  std::vector<Slot> slots;
  for (int e = 1; e <= 4; ++e) {
    for (int m = 1; m <= 9; ++m)
      slots.push_back({*MapName::Episodic(e, m), *MapName::Episodic(e, m)});
  }
  for (int n = 1; n <= 40; ++n) slots.push_back({*MapName::Numbered(n), *MapName::Numbered(n)});
  slots.push_back({*MapName::Episodic(9, 9), *MapName::Numbered(1)});
  slots.push_back({*MapName::Numbered(99), *MapName::Episodic(1, 1)});
  std::sort(slots.begin(), slots.end(),
            [](const Slot& a, const Slot& b) { return a.target < b.target; });
  return slots;
}

// Every level written is the source's last copy of it, whole, and nothing else is there.
void CheckLevels(const std::string& source, const std::string& output,
                 const std::vector<Slot>& slots, const std::vector<std::string>& missing) {
  const testing::ParsedWad in = testing::ParseWad(source);
  std::vector<testing::PackSlot> written;
  for (const Slot& slot : slots) {
    if (std::find(missing.begin(), missing.end(), slot.target.Text()) != missing.end()) continue;
    written.push_back({slot.target.Text(), &source, &in, slot.source.Text()});
  }
  if (!testing::PackDifference(output, written).empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string source = WorkDirectory() + "/SOURCE.WAD";
  const std::string output = WorkDirectory() + "/OUTPUT.WAD";
  {
    std::ofstream out(source, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  const std::vector<Slot> slots = Slots();
  BuildPlan plan;
  for (const Slot& slot : slots) plan.targets.push_back(slot.target);
  plan.requests = [&](const MapName& target) -> std::optional<LevelRequest> {
    for (const Slot& slot : slots) {
      if (slot.target == target) return LevelRequest{source, slot.source};
    }
    return std::nullopt;
  };
  struct Missing : BuildObserver {
    std::vector<std::string> targets;
    void LevelMissing(const MapName& target, const LevelRequest&) override {
      targets.push_back(target.Text());
    }
  } observer;
  std::vector<WadDirectoryEntry> directory;
  unlink(output.c_str());
  const std::optional<WadFailure> outcome = WritePwad(output, plan, observer, directory);
  if (!outcome) {
    const std::string written = ReadAll(output);
    CheckOutput(written, directory);
    CheckLevels(ReadAll(source), written, slots, observer.targets);
  } else if (access(output.c_str(), F_OK) == 0) {
    std::abort();  // a failed build must not leave an output
  }
  WadSummary summary;
  SummariseWad(source, summary);
  // Nothing but the two files may be left: no temporary output.
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(WorkDirectory())) {
    ++entries;
  }
  if (entries > 2) std::abort();
  return 0;
}

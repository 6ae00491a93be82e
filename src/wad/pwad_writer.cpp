#include "wad/pwad_writer.h"

#include <cstdint>
#include <limits>
#include <new>

#include "platform/wad_files.h"
#include "wad/source_wad.h"

namespace cairnmill {

namespace {

struct Failure {
  BuildOutcome outcome;
};

[[noreturn]] void Fail(BuildError error, const std::string& file, std::string reason) {
  throw Failure{BuildOutcome{error, file, std::move(reason)}};
}

constexpr int64_t kLargestOffset = std::numeric_limits<int32_t>::max();

// Gathers lumps that lie back to back in the source into one span, so a level costs a
// few large copies instead of one per lump.
class SpanCopier {
 public:
  SpanCopier(OutputFile& output, const SourceFile& source) : output_(output), source_(source) {}

  void Add(int64_t sourceOffset, int64_t size) {
    if (size == 0) return;
    if (length_ > 0 && sourceOffset == sourceStart_ + length_) {
      length_ += size;
      return;
    }
    Flush();
    sourceStart_ = sourceOffset;
    length_ = size;
  }

  void Flush() {
    if (length_ > 0) output_.AppendFrom(source_, sourceStart_, length_);
    length_ = 0;
  }

 private:
  OutputFile& output_;
  const SourceFile& source_;
  int64_t sourceStart_ = 0;
  int64_t length_ = 0;
};

class PwadWriting {
 public:
  PwadWriting(const std::string& outputPath, BuildObserver& observer,
              std::vector<WadDirectoryEntry>& directory)
      : outputPath_(outputPath), observer_(observer), directory_(directory) {}

  void Run(const SlotRequests& requests) {
    directory_.assign(1, WadDirectoryEntry{});
    RefuseIrreplaceableOutput();
    OutputFile output = CreateOutput();
    // A large lump stops within a block's time, not only between lumps.
    output.CheckBeforeEachBlock([this] { StopIfRequested(); });
    // A provisional header of zeros; the real one is written once the directory is known.
    Write([&] { output.Append(EncodeHeader(WadHeader{{'P', 'W', 'A', 'D'}, 0, 0})); });
    for (int episode = 1; episode <= 3; ++episode) {
      for (int mission = 1; mission <= 9; ++mission) {
        observer_.SlotReached(episode, mission);
        if (const std::optional<LevelRequest> request = requests(episode, mission)) {
          CopyLevel(output, *request, episode, mission);
        }
      }
    }
    Finish(output);
  }

 private:
  // Before any slot is read: an IWAD, a folder, a file this user may not write, a link
  // planted by another user.
  void RefuseIrreplaceableOutput() {
    Write([&] { CheckReplaceable(ResolveOutputPath(outputPath_)); });
  }

  OutputFile CreateOutput() {
    try {
      return OutputFile(outputPath_);
    } catch (const WriteError& error) {
      Fail(BuildError::kCantWrite, outputPath_, error.what());
    }
  }

  void CopyLevel(OutputFile& output, const LevelRequest& request, int episode, int mission) {
    try {
      SourceWad source(request.path);
      if (!FindMarker(source, LevelName(request.sourceEpisode, request.sourceMission))) {
        observer_.LevelMissing(episode, mission, request);
        return;
      }
      // Every marker gets offset 12, whatever the output position: markers hold no data.
      directory_.push_back(
          WadDirectoryEntry{kWadHeaderSize, 0, TargetMarkerName(episode, mission)});
      CopyLumps(output, source, request.path);
    } catch (const SourceFailure& failure) {
      const bool notAWad = failure.kind == SourceFailure::Kind::kNotAWad;
      Fail(notAWad ? BuildError::kNotAWad : BuildError::kDamaged, request.path, failure.reason);
    } catch (const ReadError& error) {
      Fail(BuildError::kDamaged, request.path, error.what());
    } catch (const WriteError& error) {
      Fail(BuildError::kCantWrite, outputPath_, error.what());
    }
  }

  bool FindMarker(SourceWad& source, const std::string& levelName) {
    while (!source.AtEnd()) {
      const WadDirectoryEntry entry = source.NextEntry();
      observer_.EntryExamined(entry.lumpName);
      if (IsMarkerOf(entry.lumpName, levelName)) return true;
    }
    return false;
  }

  void CopyLumps(OutputFile& output, SourceWad& source, const std::string& sourcePath) {
    SpanCopier spans(output, source.File());
    while (!source.AtEnd()) {
      const WadDirectoryEntry entry = source.NextEntry();
      observer_.EntryExamined(entry.lumpName);
      StopIfRequested();
      source.CheckLump(entry);
      if (position_ + entry.lumpSize > kLargestOffset) {
        Fail(BuildError::kCantWrite, outputPath_,
             "would exceed the 2 GiB a WAD can address (while copying " + sourcePath + ")");
      }
      directory_.push_back(
          WadDirectoryEntry{static_cast<int32_t>(position_), entry.lumpSize, entry.lumpName});
      spans.Add(entry.lumpOffset, entry.lumpSize);
      position_ += entry.lumpSize;
      if (EndsLevel(entry.lumpName)) break;
    }
    spans.Flush();
  }

  void Finish(OutputFile& output) {
    const auto count = static_cast<int64_t>(directory_.size()) - 1;
    if (count > std::numeric_limits<int32_t>::max()) {
      Fail(BuildError::kCantWrite, outputPath_, "too many directory entries for a WAD");
    }
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(count) * kWadEntrySize);
    for (size_t i = 1; i < directory_.size(); ++i) {
      const WadEntryBytes entry = EncodeEntry(directory_[i]);
      bytes.insert(bytes.end(), entry.begin(), entry.end());
    }
    const WadHeader header{
        {'P', 'W', 'A', 'D'}, static_cast<int32_t>(count), static_cast<int32_t>(position_)};
    Write([&] {
      output.Append(bytes);
      output.Overwrite(0, EncodeHeader(header));
    });
    // The last chance to stop: once the commit has begun it completes, and the build
    // counts as done.
    StopIfRequested();
    output.CheckBeforeEachBlock({});
    Write([&] { output.Commit(); });
  }

  void StopIfRequested() {
    if (observer_.StopRequested()) Fail(BuildError::kInterrupted, outputPath_, "interrupted");
  }

  template <typename Step>
  void Write(const Step& step) {
    try {
      step();
    } catch (const WriteError& error) {
      Fail(BuildError::kCantWrite, outputPath_, error.what());
    }
  }

  const std::string& outputPath_;
  BuildObserver& observer_;
  std::vector<WadDirectoryEntry>& directory_;
  int64_t position_ = kWadHeaderSize;
};

}  // namespace

BuildOutcome WritePwad(const std::string& outputPath, const SlotRequests& requests,
                       BuildObserver& observer, std::vector<WadDirectoryEntry>& directory) {
  try {
    PwadWriting(outputPath, observer, directory).Run(requests);
    return BuildOutcome{};
  } catch (const Failure& failure) {
    return failure.outcome;
  } catch (const std::bad_alloc&) {
    // The output's temporary file went as the stack unwound; the caller keeps its state.
    return BuildOutcome{BuildError::kOutOfMemory, outputPath, "out of memory"};
  }
}

}  // namespace cairnmill

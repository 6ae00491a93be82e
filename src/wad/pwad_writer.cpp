#include "wad/pwad_writer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <new>

#include "platform/memory_pages.h"
#include "platform/wad_files.h"
#include "wad/source_wad.h"

namespace cairnmill {

namespace {

[[noreturn]] void Fail(WadErrorKind error, const std::string& file, const std::string& reason) {
  throw WadError(error, file, reason);
}

// Lumps copied between two questions whether to stop, besides the question before each
// copy block: asking may cost a system call, and a level may have tens of thousands of
// lumps of a few bytes.
constexpr int kLumpsPerStopCheck = 8192;

// Gathers lumps that lie back to back in the source into one span, so a level costs a
// few large copies instead of one per lump.
class SpanCopier {
 public:
  // `shown`, when given, is shown every byte copied.
  SpanCopier(OutputFile& output, const SourceFile& source, const OutputFile::CopiedBytes* shown)
      : output_(output), source_(source), shown_(shown) {}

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
    if (length_ > 0) output_.AppendFrom(source_, sourceStart_, length_, shown_);
    length_ = 0;
  }

 private:
  OutputFile& output_;
  const SourceFile& source_;
  const OutputFile::CopiedBytes* shown_;
  int64_t sourceStart_ = 0;
  int64_t length_ = 0;
};

// The name a lump of the level gets under its new name: the two markers are renamed.
LumpName TargetName(const LevelLump& lump, const MapName& target) {
  switch (lump.role) {
    case LumpRole::kMarker:
      return target.Marker();
    case LumpRole::kGlMarker:
      return target.GlMarker();
    case LumpRole::kMapLump:
    case LumpRole::kGlLump:
      break;
  }
  return lump.entry.lumpName;
}

bool IsMarker(LumpRole role) {
  return role == LumpRole::kMarker || role == LumpRole::kGlMarker;
}

class PwadWriting {
 public:
  PwadWriting(const std::string& outputPath, const BuildPlan& plan, BuildObserver& observer,
              std::vector<WadDirectoryEntry>& directory, LevelCopyWatcher* watcher)
      : outputPath_(outputPath),
        plan_(plan),
        observer_(observer),
        directory_(directory),
        watcher_(watcher) {
    if (watcher_ != nullptr) {
      showCopied_ = [this](int64_t offset, std::span<const uint8_t> bytes) {
        watcher_->Copied(offset, bytes);
      };
    }
  }

  void Run() {
    directory_.assign(1, WadDirectoryEntry{});
    RefuseIrreplaceableOutput();
    OutputFile output = CreateOutput();
    // A large lump stops within a block's time, not only between lumps.
    output.CheckBeforeEachBlock([this] { StopIfRequested(); });
    // A provisional header of zeros; the real one is written once the directory is known.
    Write([&] { output.Append(EncodeHeader(WadHeader{kPwadMagic, 0, 0})); });
    slotsLeft_ = plan_.targets.size();
    for (const MapName& target : plan_.targets) {
      observer_.SlotReached(target);
      if (const std::optional<LevelRequest> request = plan_.requests(target)) {
        CopyLevel(output, *request, target);
      }
      --slotsLeft_;
    }
    for (const ExtraLump& lump : plan_.extraLumps) AppendExtra(output, lump);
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
      Fail(WadErrorKind::kCantWrite, outputPath_, error.what());
    }
  }

  // The source at `path`, opened and its directory read the first time it is named.
  const SourceLevels& Source(const std::string& path) {
    return (plan_.sources ? *plan_.sources : ownSources_).Open(path, observer_);
  }

  void CopyLevel(OutputFile& output, const LevelRequest& request, const MapName& target) {
    try {
      const SourceLevels& source = Source(request.path);
      const SourceLevel* level = source.Last(request.source);
      if (level == nullptr) {
        if (plan_.missingLevelFails) {
          Fail(WadErrorKind::kLevelMissing, request.path,
               "no level " + request.source.Text() + " (for slot " + target.Text() + ")");
        }
        observer_.LevelMissing(target, request);
        return;
      }
      if (!level->complete) {
        Fail(WadErrorKind::kDamaged, request.path,
             "level " + request.source.Text() + " has TEXTMAP but no ENDMAP");
      }
      const int copies = source.Copies(request.source);
      if (copies > 1) observer_.LevelDuplicated(target, request, copies);
      if (level->notCarried) observer_.LumpLeftOut(target, request, *level->notCarried);
      if (watcher_ != nullptr) watcher_->LevelStarts(request, *level);
      CopyLumps(output, source.Source(), *level, target);
      if (watcher_ != nullptr) watcher_->LevelEnds();
    } catch (const ReadError& error) {
      Fail(WadErrorKind::kDamaged, request.path, error.what());
    } catch (const WriteError& error) {
      Fail(WadErrorKind::kCantWrite, outputPath_, error.what());
    }
  }

  void CopyLumps(OutputFile& output, const SourceWad& source, const SourceLevel& level,
                 const MapName& target) {
    StopIfRequested();
    MakeRoomInDirectory(level.lumps.size());
    SpanCopier spans(output, source.File(), watcher_ != nullptr ? &showCopied_ : nullptr);
    const RewrittenLumps* rewritten = RewrittenOf(target);
    for (const LevelLump& lump : level.lumps) {
      const WadDirectoryEntry& entry = lump.entry;
      if (lump.role != LumpRole::kMarker) observer_.EntryExamined(entry.lumpName);
      if (++lumpsCopied_ % kLumpsPerStopCheck == 0) StopIfRequested();
      source.CheckLump(entry);
      CheckRoom(entry.lumpSize, source.Path());
      const LumpName name = TargetName(lump, target);
      // A marker without data gets offset 12, whatever the output position, as ever.
      if (IsMarker(lump.role) && entry.lumpSize == 0) {
        directory_.push_back(WadDirectoryEntry{kWadHeaderSize, 0, name});
        continue;
      }
      if (const LumpProducer* made = rewritten ? Rewritten(*rewritten, lump) : nullptr) {
        spans.Flush();
        AppendMade(output, name, *made, source.Path());
        continue;
      }
      directory_.push_back(
          WadDirectoryEntry{static_cast<int32_t>(position_), entry.lumpSize, name});
      spans.Add(entry.lumpOffset, entry.lumpSize);
      position_ += entry.lumpSize;
    }
    spans.Flush();
  }

  // Room for as many more levels of this size as there are slots left: a pack of levels of
  // tens of thousands of lumps is not copied over again and again as its directory grows.
  // Room not used is never touched, so it costs no memory; the room this level's entries
  // take is mapped in at once.
  void MakeRoomInDirectory(size_t lumps) {
    if (directory_.capacity() - directory_.size() < lumps) {
      directory_.reserve(
          std::max(directory_.size() + lumps * slotsLeft_, 2 * directory_.capacity()));
    }
    PreparePagesForWriting(directory_.data() + directory_.size(),
                           lumps * sizeof(WadDirectoryEntry));
  }

  // The lumps of the level in `target` that are written from memory, if it has any.
  const RewrittenLumps* RewrittenOf(const MapName& target) const {
    const auto level = plan_.rewrittenLumps.find(target);
    return level == plan_.rewrittenLumps.end() ? nullptr : &level->second;
  }

  static const LumpProducer* Rewritten(const RewrittenLumps& rewritten, const LevelLump& lump) {
    if (lump.role != LumpRole::kMapLump) return nullptr;
    const auto found = rewritten.find(PrintableName(lump.entry.lumpName));
    return found == rewritten.end() ? nullptr : found->second.get();
  }

  void AppendExtra(OutputFile& output, const ExtraLump& lump) {
    StopIfRequested();
    AppendLump(output, lump.name, lump.data, "extra lumps");
  }

  void AppendLump(OutputFile& output, const LumpName& name, const std::vector<uint8_t>& data,
                  const std::string& what) {
    CheckRoom(static_cast<int64_t>(data.size()), what);
    directory_.push_back(WadDirectoryEntry{static_cast<int32_t>(position_),
                                           static_cast<int32_t>(data.size()), name});
    Write([&] { output.Append(data); });
    position_ += static_cast<int64_t>(data.size());
  }

  // Written a block at a time as the producer makes it.
  void AppendMade(OutputFile& output, const LumpName& name, const LumpProducer& producer,
                  const std::string& what) {
    const int64_t start = position_;
    Write([&] {
      producer.Produce([&](std::span<const uint8_t> bytes) {
        CheckRoom(static_cast<int64_t>(bytes.size()), what);
        output.Append(bytes);
        position_ += static_cast<int64_t>(bytes.size());
      });
    });
    directory_.push_back(WadDirectoryEntry{static_cast<int32_t>(start),
                                           static_cast<int32_t>(position_ - start), name});
  }

  void CheckRoom(int64_t size, const std::string& what) {
    if (position_ + size > kLargestWadOffset) {
      Fail(WadErrorKind::kCantWrite, outputPath_,
           "would exceed the 2 GiB a WAD can address (while copying " + what + ")");
    }
  }

  void Finish(OutputFile& output) {
    const auto count = static_cast<int64_t>(directory_.size()) - 1;
    if (count > std::numeric_limits<int32_t>::max()) {
      Fail(WadErrorKind::kCantWrite, outputPath_, "too many directory entries for a WAD");
    }
    const WadHeader header{kPwadMagic, static_cast<int32_t>(count),
                           static_cast<int32_t>(position_)};
    Write([&] {
      EncodeDirectory(std::span<const WadDirectoryEntry>(directory_).subspan(1),
                      [&output](std::span<const uint8_t> bytes) { output.Append(bytes); });
      output.Overwrite(0, EncodeHeader(header));
    });
    // The last chance to stop: once the commit has begun it completes, and the build
    // counts as done.
    StopIfRequested();
    output.CheckBeforeEachBlock({});
    Write([&] { output.Commit(); });
  }

  void StopIfRequested() {
    if (observer_.StopRequested()) Fail(WadErrorKind::kInterrupted, outputPath_, "interrupted");
  }

  template <typename Step>
  void Write(const Step& step) {
    try {
      step();
    } catch (const WriteError& error) {
      Fail(WadErrorKind::kCantWrite, outputPath_, error.what());
    }
  }

  const std::string& outputPath_;
  const BuildPlan& plan_;
  BuildObserver& observer_;
  std::vector<WadDirectoryEntry>& directory_;
  LevelCopyWatcher* watcher_;
  OutputFile::CopiedBytes showCopied_;  // tells the watcher
  SourceTable ownSources_;
  int64_t position_ = kWadHeaderSize;
  int64_t lumpsCopied_ = 0;
  size_t slotsLeft_ = 0;  // the slot being built and those after it
};

}  // namespace

LevelRequest::LevelRequest(std::string file, int episode, int mission)
    : path(std::move(file)),
      // Numbers out of range ask for a level no source holds: the slot is skipped.
      source(MapName::Episodic(episode, mission).value_or(MapName::NoLevel())) {}

std::optional<WadFailure> CheckReplaceableOutput(const std::string& outputPath) {
  try {
    CheckReplaceable(ResolveOutputPath(outputPath));
    return std::nullopt;
  } catch (const WriteError& error) {
    return WadFailure{WadErrorKind::kCantWrite, outputPath, error.what()};
  }
}

std::vector<MapName> EpisodicSlots() {
  std::vector<MapName> slots;
  for (int episode = 1; episode <= 3; ++episode) {
    for (int mission = 1; mission <= 9; ++mission) {
      slots.push_back(*MapName::Episodic(episode, mission));
    }
  }
  return slots;
}

std::optional<WadFailure> WritePwad(const std::string& outputPath, const BuildPlan& plan,
                                    BuildObserver& observer,
                                    std::vector<WadDirectoryEntry>& directory,
                                    LevelCopyWatcher* watcher) {
  try {
    PwadWriting(outputPath, plan, observer, directory, watcher).Run();
    return std::nullopt;
  } catch (const WadError& error) {
    // A stop asked for while a source is read is the build's stop, not the source's.
    if (error.Kind() == WadErrorKind::kInterrupted) {
      return WadFailure{WadErrorKind::kInterrupted, outputPath, error.what()};
    }
    return WadFailure::Of(error);
  } catch (const std::bad_alloc&) {
    // The output's temporary file went as the stack unwound; the caller keeps its state.
    return WadFailure{WadErrorKind::kOutOfMemory, outputPath, "out of memory"};
  }
}

std::optional<WadFailure> WritePwad(const std::string& outputPath, const SlotRequests& requests,
                                    BuildObserver& observer,
                                    std::vector<WadDirectoryEntry>& directory) {
  BuildPlan plan;
  plan.targets = EpisodicSlots();
  plan.requests = [&requests](const MapName& target) {
    return requests(target.Episode(), target.Mission());
  };
  return WritePwad(outputPath, plan, observer, directory);
}

}  // namespace cairnmill

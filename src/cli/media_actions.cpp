/*
 * Takes a WAD apart into a folder and writes a pack's preview picture, turning failures into
 * printed messages and an exit status. During an extract, ExtractWad is handed two helpers:
 * TerminalProgress, which redraws one line on stderr, and ExtractCare, which answers whether an
 * interrupt is pending and remembers what was taken back. The progress line has to be cleared
 * before a message is printed, and what was taken back is told after the failure itself. The
 * preview is drawn in memory first, and its file is touched only once drawing has succeeded.
 */
#include "cli/media_actions.h"

#include <cstdio>
#include <new>
#include <optional>

#include "cli/cli_messages.h"
#include "platform/process_info.h"
#include "platform/safe_text.h"
#include "platform/text_files.h"
#include "platform/wad_files.h"
#include "wad/media/wad_extract.h"
#include "wad/media/wad_lumps.h"

namespace cairnmill::cli {

namespace {

// --extract's interrupts: one asks the work to stop, and what it took back is said.
class ExtractCare : public media::ExtractWatcher {
 public:
  // Both arguments are kept as references, so they must outlive this object; Extract declares them
  // before it.
  ExtractCare(const DeferredInterrupts& interrupts, const std::string& shownFolder)
      : interrupts_(interrupts), shownFolder_(shownFolder) {}
  bool StopWanted() override { return interrupts_.Pending(); }
  void TakenBack(const std::vector<std::string>& stayed) override {
    takenBack_ = true;
    stayed_ = stayed;
  }
  // After the failure itself: what became of what was written.
  void SayTakenBack() const {
    if (!takenBack_) return;
    if (stayed_.empty()) {
      std::fprintf(stderr, "%s: %s: what the extract wrote is taken back\n", kProgram,
                   shownFolder_.c_str());
      return;
    }
    std::string names;
    // An empty name in the list is printed as ".".
    for (const std::string& name : stayed_)
      names += (names.empty() ? "" : ", ") + QuotedName(name.empty() ? "." : name);
    std::fprintf(stderr,
                 "%s: %s: what the extract wrote is taken back, but for %s: they hold what it "
                 "did not write\n",
                 kProgram, shownFolder_.c_str(), names.c_str());
  }

 private:
  const DeferredInterrupts& interrupts_;
  const std::string& shownFolder_;
  bool takenBack_ = false;
  std::vector<std::string> stayed_;
};

// The WAD's own PLAYPAL, when it has one.
std::optional<media::Palette> OwnPalette(const std::string& path, SourceTable& sources) {
  ScanProgress quiet;
  const std::optional<media::Bytes> playpal = sources.Open(path, quiet).ReadLastLump("PLAYPAL");
  // A missing PLAYPAL and one that FromPlaypal makes nothing of end alike, and Extract then falls
  // back on the given palette.
  return playpal ? media::Palette::FromPlaypal(*playpal) : std::nullopt;
}

}  // namespace

TerminalProgress::TerminalProgress(const char* doing)
    : doing_(doing), shown_(StandardErrorIsTerminal()) {}

TerminalProgress::~TerminalProgress() {
  Clear();
}

void TerminalProgress::Clear() {
  // The 78 blanks cover the 60 columns of text, the ": " and a program name of up to 16
  // characters; the last \r puts the cursor back at the start for the next message.
  if (written_) std::fprintf(stderr, "\r%-78s\r", "");
  written_ = false;
}

void TerminalProgress::Reached(size_t done, size_t count, std::string_view item) {
  if (!shown_) return;
  const auto now = std::chrono::steady_clock::now();
  // `done` counts from 0, so with a count of 5 the call with done 4 is the last and is drawn
  // however soon it comes. Skipped calls leave shownAt_ alone, so they don't put off the next
  // drawing.
  if (done + 1 != count && now - shownAt_ < std::chrono::milliseconds(100)) return;
  shownAt_ = now;
  std::string text =
      doing_ + std::to_string(done + 1) + " of " + std::to_string(count) + ": " + std::string(item);
  // Text of 70 bytes becomes "..." and its last 57, 60 in all, which keeps the end of the item's
  // name in view.
  if (text.size() > 60) text = "..." + text.substr(text.size() - 57);
  std::fprintf(stderr, "\r%s: %-60s", kProgram, text.c_str());
  std::fflush(stderr);
  written_ = true;
}

ExitStatus Extract(const std::string& folder, const std::string& file, const std::string& iwad) {
  const std::string shownFolder = QuotedName(folder);
  // An interrupt stops the work between lumps; the signal takes effect once what was
  // written is taken back and said, so the exit status still tells of it.
  DeferredInterrupts interrupts;
  TerminalProgress line("taking out ");
  ExtractCare care(interrupts, shownFolder);
  // The argument is evaluated before the body runs, so Refused or FailedInFlight has done its work
  // by the time SayTakenBack adds its line.
  const auto failed = [&](ExitStatus status) {
    care.SayTakenBack();
    return status;
  };
  try {
    SourceTable sources(true);  // the PLAYPALs are looked up by name
    // The rebuild maps pictures back with the PLAYPAL the slot file carries, else the
    // palette its build is given (--iwad, or Freedoom's).
    const std::optional<media::Palette> own = OwnPalette(file, sources);
    const media::Palette given = media::GamePalette(iwad, sources);
    const media::Palette& rebuilt = own ? *own : given;
    // With --iwad and a PLAYPAL in the file, `shown` is the IWAD's palette and `rebuilt` the
    // file's own; without --iwad the two are the same.
    const media::Palette& shown = iwad.empty() ? rebuilt : given;
    const media::ExtractCounts counts =
        media::ExtractWad(file, folder, shownFolder, shown, rebuilt, line, care);
    interrupts.HoldUntilExit();
    line.Clear();
    for (const std::string& note : counts.notes) {
      std::fprintf(stderr, "%s: warning: %s: %s\n", kProgram, QuotedName(file).c_str(),
                   SafeText(note).c_str());
    }
    std::printf("%s: %d levels, %d pictures, %d flats, %d sounds, %d music, %d lumps as they are\n",
                shownFolder.c_str(), counts.levels, counts.pictures, counts.flats, counts.sounds,
                counts.music, counts.raw);
    return ExitStatus::kSuccess;
  } catch (const std::bad_alloc&) {
    line.Clear();
    return failed(Refused(WadErrorKind::kOutOfMemory, shownFolder + ": out of memory"));
  } catch (...) {
    line.Clear();
    return failed(FailedInFlight());
  }
}

ExitStatus WritePreview(const pack::PackPlan& plan) {
  const std::string& file = plan.recipe.preview;
  std::vector<uint8_t> png;
  if (const std::optional<WadFailure> failure = pack::DrawPackPicture(plan, png)) {
    // A failure that names a file is told of that file, any other of the preview file.
    if (!failure->file.empty()) return Failed(*failure, plan.recipe.Shown(failure->file));
    return Refused(failure->kind, file + ": " + failure->reason);
  }
  try {
    ReplaceTextFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  } catch (const WriteError& error) {
    return Refused(WadErrorKind::kCantWrite, file + ": " + error.what());
  }
  return ExitStatus::kSuccess;
}

}  // namespace cairnmill::cli

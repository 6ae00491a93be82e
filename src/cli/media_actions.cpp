#include "cli/media_actions.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <optional>

#include "cli/cli_messages.h"
#include "platform/process_info.h"
#include "platform/safe_text.h"
#include "platform/text_files.h"
#include "wad/media/wad_extract.h"
#include "wad/media/wad_lumps.h"

namespace cairnmill::cli {

namespace {

// --extract's progress on the one line, rewritten at most ten times a second (a line per
// lump would be some 190 KB for freedoom1); an interrupt asks the work to stop, and what
// it took back is said.
class ExtractProgress : public media::ExtractWatcher {
 public:
  ExtractProgress(TerminalProgress& line, const DeferredInterrupts& interrupts,
                  const std::string& shownFolder)
      : line_(line), interrupts_(interrupts), shownFolder_(shownFolder) {}
  void Taking(size_t done, size_t count, std::string_view name) override {
    const auto now = std::chrono::steady_clock::now();
    if (done + 1 != count && now - shownAt_ < std::chrono::milliseconds(100)) return;
    shownAt_ = now;
    line_.Importing(done, count, std::string(name));
  }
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
    for (const std::string& name : stayed_)
      names += (names.empty() ? "" : ", ") + QuotedName(name.empty() ? "." : name);
    std::fprintf(stderr,
                 "%s: %s: what the extract wrote is taken back, but for %s: they hold what it "
                 "did not write\n",
                 kProgram, shownFolder_.c_str(), names.c_str());
  }

 private:
  TerminalProgress& line_;
  const DeferredInterrupts& interrupts_;
  const std::string& shownFolder_;
  std::chrono::steady_clock::time_point shownAt_{};
  bool takenBack_ = false;
  std::vector<std::string> stayed_;
};

// The WAD's own PLAYPAL, when it has one.
std::optional<media::Palette> OwnPalette(const std::string& path, SourceTable& sources) {
  ScanProgress quiet;
  const std::optional<media::Bytes> playpal =
      media::NamedLump(sources.Open(path, quiet), "PLAYPAL");
  return playpal ? media::Palette::FromPlaypal(*playpal) : std::nullopt;
}

}  // namespace

TerminalProgress::TerminalProgress(const char* doing)
    : doing_(doing), shown_(StandardErrorIsTerminal()) {}

TerminalProgress::~TerminalProgress() {
  Clear();
}

void TerminalProgress::Clear() {
  if (written_) std::fprintf(stderr, "\r%-78s\r", "");
  written_ = false;
}

void TerminalProgress::Importing(size_t done, size_t count, const std::string& file) {
  if (!shown_) return;
  std::string text =
      doing_ + std::to_string(done + 1) + " of " + std::to_string(count) + ": " + file;
  if (text.size() > 60) text = "..." + text.substr(text.size() - 57);
  std::fprintf(stderr, "\r%s: %-60s", kProgram, text.c_str());
  std::fflush(stderr);
  written_ = true;
}

int Extract(const std::string& folder, const std::string& file, const std::string& iwad) {
  const std::string shownFolder = QuotedName(folder);
  // An interrupt stops the work between lumps; the signal takes effect once what was
  // written is taken back and said, so the exit status still tells of it.
  DeferredInterrupts interrupts;
  TerminalProgress line("taking out ");
  ExtractProgress progress(line, interrupts, shownFolder);
  const auto failed = [&](int status) {
    progress.SayTakenBack();
    return status;
  };
  try {
    SourceTable sources(true);  // the PLAYPALs are looked up by name
    // The rebuild maps pictures back with the PLAYPAL the slot file carries, else the
    // palette its build is given (--iwad, or Freedoom's).
    const std::optional<media::Palette> own = OwnPalette(file, sources);
    const media::Palette given = media::GamePalette(iwad, sources);
    const media::Palette& rebuilt = own ? *own : given;
    const media::Palette& shown = iwad.empty() ? rebuilt : given;
    const media::ExtractCounts counts =
        media::ExtractWad(file, folder, shownFolder, shown, rebuilt, progress);
    interrupts.HoldUntilExit();
    line.Clear();
    for (const std::string& note : counts.notes) {
      std::fprintf(stderr, "%s: warning: %s: %s\n", kProgram, QuotedName(file).c_str(),
                   SafeText(note).c_str());
    }
    std::printf("%s: %d levels, %d pictures, %d flats, %d sounds, %d music, %d lumps as they are\n",
                shownFolder.c_str(), counts.levels, counts.pictures, counts.flats, counts.sounds,
                counts.music, counts.raw);
    return kSuccess;
  } catch (const WadError& error) {
    line.Clear();
    return failed(Failed(WadOutcome::Of(error), error.File()));
  } catch (const std::bad_alloc&) {
    line.Clear();
    return failed(Refused(kBuildFailed, shownFolder + ": out of memory"));
  } catch (const std::runtime_error& error) {
    line.Clear();
    return failed(Refused(kBuildFailed, error.what()));
  }
}

int WritePreview(const pack::PackPlan& plan) {
  const std::string& file = plan.recipe.preview;
  std::vector<uint8_t> png;
  const WadOutcome drawn = pack::DrawPackPicture(plan, png);
  if (!drawn.Ok()) {
    if (!drawn.file.empty()) return Failed(drawn, plan.recipe.Shown(drawn.file));
    return Refused(kBuildFailed, file + ": " + drawn.reason);
  }
  try {
    ReplaceTextFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  } catch (const std::runtime_error& error) {
    return Refused(kBuildFailed, file + ": " + error.what());
  }
  return kSuccess;
}

}  // namespace cairnmill::cli

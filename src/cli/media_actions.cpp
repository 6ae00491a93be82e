#include "cli/media_actions.h"

#include <cstdio>
#include <optional>

#include "cli/cli_messages.h"
#include "platform/process_info.h"
#include "platform/text_files.h"
#include "wad/media/wad_extract.h"
#include "wad/media/wad_lumps.h"

namespace cairnmill::cli {

namespace {

// The same line for the media work's own reading, as --extract takes a WAD apart.
class ExtractProgress : public media::ImportProgress {
 public:
  explicit ExtractProgress(TerminalProgress& line) : line_(line) {}
  void Importing(size_t done, size_t count, const ImportLine& line) override {
    line_.Importing(done, count, line.value);
  }

 private:
  TerminalProgress& line_;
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
  if (written_) std::fprintf(stderr, "\r%-78s\r", "");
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
  try {
    SourceTable sources(true);  // the PLAYPALs are looked up by name
    // The rebuild maps pictures back with the PLAYPAL the slot file carries, else the
    // palette its build is given (--iwad, or Freedoom's).
    const std::optional<media::Palette> own = OwnPalette(file, sources);
    const media::Palette given = media::GamePalette(iwad, sources);
    const media::Palette& rebuilt = own ? *own : given;
    const media::Palette& shown = iwad.empty() ? rebuilt : given;
    media::ExtractCounts counts;
    {
      TerminalProgress line("taking out ");
      ExtractProgress progress(line);
      counts = media::ExtractWad(file, folder, shown, rebuilt, progress);
    }
    for (const std::string& note : counts.notes)
      std::fprintf(stderr, "%s: warning: %s: %s\n", kProgram, file.c_str(), note.c_str());
    std::printf("%s: %d levels, %d pictures, %d flats, %d sounds, %d music, %d lumps as they are\n",
                folder.c_str(), counts.levels, counts.pictures, counts.flats, counts.sounds,
                counts.music, counts.raw);
    return kSuccess;
  } catch (const WadError& error) {
    return Failed(WadOutcome::Of(error), error.File());
  } catch (const std::runtime_error& error) {
    return Refused(kBuildFailed, folder + ": " + error.what());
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

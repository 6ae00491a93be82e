#include "cli/media_build.h"

#include <cstdio>

#include "cli/cli_messages.h"
#include "platform/process_info.h"
#include "wad/media/media_import.h"
#include "wad/media/wad_lumps.h"

namespace cairnmill::cli {

namespace {

// One line on a terminal, rewritten for each file; nothing when stderr is no terminal.
class TerminalProgress : public media::ImportProgress {
 public:
  TerminalProgress() : shown_(StandardErrorIsTerminal()) {}
  ~TerminalProgress() override {
    if (written_) std::fprintf(stderr, "\r%-78s\r", "");
  }

  void Importing(size_t done, size_t count, const media::ImportLine& line) override {
    if (!shown_) return;
    std::string text = "importing " + std::to_string(done + 1) + " of " + std::to_string(count) +
                       ": " + line.value;
    if (text.size() > 60) text = "..." + text.substr(text.size() - 57);
    std::fprintf(stderr, "\r%s: %-60s", kProgram, text.c_str());
    std::fflush(stderr);
    written_ = true;
  }

 private:
  bool shown_;
  bool written_ = false;
};

}  // namespace

media::Palette PackPalette(const std::string& iwadPath, SourceTable& sources) {
  if (iwadPath.empty()) return media::Palette::Freedoom();
  ScanProgress quiet;
  const std::optional<media::Bytes> playpal =
      media::NamedLump(sources.Open(iwadPath, quiet), "PLAYPAL");
  if (playpal) {
    if (auto palette = media::Palette::FromPlaypal(*playpal)) return *palette;
  }
  return media::Palette::Freedoom();
}

bool AddMedia(const BuildInputs& inputs, const std::string& iwadPath, bool umapinfo,
              SourceTable& sources, BuildPlan& plan) {
  if (inputs.imports.empty()) return true;
  try {
    const media::Palette palette = PackPalette(iwadPath, sources);
    media::ImportContext context{palette, {}, {}, umapinfo};
    for (const BuildSlot& slot : inputs.slots) context.slots.push_back(slot.target.Text());
    if (!iwadPath.empty()) {
      context.gameLump = [&](std::string_view name) {
        ScanProgress quiet;
        return media::NamedLump(sources.Open(iwadPath, quiet), name);
      };
    }
    std::vector<std::string> warnings;
    {
      TerminalProgress progress;
      warnings = media::AddImports(inputs.imports, context, progress, plan.extraLumps);
    }
    for (const std::string& warning : warnings)
      std::fprintf(stderr, "%s: warning: %s\n", kProgram, warning.c_str());
    return true;
  } catch (const media::ImportFailure& failure) {
    std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
  } catch (const WadError& error) {
    Failed(WadOutcome::Of(error), inputs.Shown(error.File()));
  }
  return false;
}

}  // namespace cairnmill::cli

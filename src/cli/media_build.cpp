/*
 * Takes a WAD apart for --extract, turns a build's import lines into extra lumps, and draws the
 * sheet of a pack's slots. PackPalette serves all three and falls back to Freedoom's colours.
 * AddMedia hands plan.extraLumps to the importer, so it has to run before that plan is written.
 * WritePreview plans the UMAPINFO from the slots itself to get names and warnings. Failures are
 * printed here, and the caller learns of them from an exit status or from false.
 */
#include "cli/media_build.h"

#include <cstdio>

#include "cli/cli_messages.h"
#include "platform/process_info.h"
#include "platform/text_files.h"
#include "wad/media/media_import.h"
#include "wad/media/pack_preview.h"
#include "wad/media/wad_extract.h"
#include "wad/media/wad_lumps.h"
#include "wad/umapinfo/slot_rules.h"

namespace cairnmill::cli {

namespace {

// One line on a terminal, rewritten for each file; nothing when stderr is no terminal.
class TerminalProgress : public media::ImportProgress {
 public:
  explicit TerminalProgress(const char* doing) : doing_(doing), shown_(StandardErrorIsTerminal()) {}
  ~TerminalProgress() override {
    // Runs on every way out of the scope, an exception included, so an error message never lands
    // on top of the progress text.
    if (written_) std::fprintf(stderr, "\r%-78s\r", "");
  }

  void Importing(size_t done, size_t count, const media::ImportLine& line) override {
    if (!shown_) return;
    // `done` counts from zero: 4 of 12 is shown as "5 of 12".
    std::string text =
        doing_ + std::to_string(done + 1) + " of " + std::to_string(count) + ": " + line.value;
    // The front is dropped, not the file name at the end: a 75-byte text loses its first 18 bytes
    // and gains the dots, which makes 60.
    if (text.size() > 60) text = "..." + text.substr(text.size() - 57);
    std::fprintf(stderr, "\r%s: %-60s", kProgram, text.c_str());
    std::fflush(stderr);
    written_ = true;
  }

 private:
  std::string doing_;
  bool shown_;
  bool written_ = false;
};

// When `error` is set, `file` has not been filled in, so `error` must be looked at first.
struct ExtractArguments {
  std::string file;
  std::string iwad;
  std::optional<std::string> error;
};

ExtractArguments ReadExtractArguments(const std::vector<std::string>& rest) {
  ExtractArguments arguments;
  std::vector<std::string> operands;
  for (size_t i = 0; i < rest.size(); ++i) {
    // Takes the next argument whatever it looks like, and a later --iwad replaces an earlier one.
    // As the last argument it has no value to take and ends in the error branch below.
    if (rest[i] == "--iwad" && i + 1 < rest.size()) {
      arguments.iwad = rest[++i];
    } else if (rest[i].starts_with("--iwad=")) {
      arguments.iwad = rest[i].substr(7);
    } else if (rest[i] == "--") {
      // Everything after "--" is an operand, so a WAD whose name starts with a dash can still be
      // given.
      operands.insert(operands.end(), rest.begin() + long(i) + 1, rest.end());
      break;
    } else if (rest[i].starts_with("-") && rest[i].size() > 1) {
      // A lone "-" does not get here: the size test lets it through as an operand.
      arguments.error =
          "--extract takes only --iwad IWAD and the WAD to take apart, not " + rest[i];
      return arguments;
    } else {
      operands.push_back(rest[i]);
    }
  }
  if (operands.size() != 1) {
    arguments.error = "--extract DIR takes one WAD to take apart";
  } else {
    arguments.file = operands.front();
  }
  return arguments;
}

// The WAD's own PLAYPAL, when it has one.
std::optional<media::Palette> OwnPalette(const std::string& path, SourceTable& sources) {
  ScanProgress quiet;
  const std::optional<media::Bytes> playpal =
      media::NamedLump(sources.Open(path, quiet), "PLAYPAL");
  return playpal ? media::Palette::FromPlaypal(*playpal) : std::nullopt;
}

}  // namespace

int Extract(const std::string& folder, const std::vector<std::string>& rest) {
  const ExtractArguments arguments = ReadExtractArguments(rest);
  if (arguments.error) return UsageFailure(*arguments.error);
  try {
    SourceTable sources;
    // The rebuild maps pictures back with the PLAYPAL the slot file carries, else the
    // palette its build is given (--iwad, or Freedoom's).
    const std::optional<media::Palette> own = OwnPalette(arguments.file, sources);
    // Looked up even if the WAD has its own palette, so an --iwad that cannot be opened ends the
    // extraction here, before ExtractWad starts.
    const media::Palette given = PackPalette(arguments.iwad, sources);
    const media::Palette& rebuilt = own ? *own : given;
    // With --iwad the pictures are shown in that palette while `rebuilt` may still be the WAD's
    // own; without it both names refer to one palette.
    const media::Palette& shown = arguments.iwad.empty() ? rebuilt : given;
    media::ExtractCounts counts;
    {
      // Scoped so that the line is erased before the notes and the counts are printed.
      TerminalProgress progress("taking out ");
      counts = media::ExtractWad(arguments.file, folder, shown, rebuilt, progress);
    }
    for (const std::string& note : counts.notes)
      std::fprintf(stderr, "%s: warning: %s: %s\n", kProgram, arguments.file.c_str(), note.c_str());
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

media::Palette PackPalette(const std::string& iwadPath, SourceTable& sources) {
  if (iwadPath.empty()) return media::Palette::Freedoom();
  ScanProgress quiet;
  const std::optional<media::Bytes> playpal =
      media::NamedLump(sources.Open(iwadPath, quiet), "PLAYPAL");
  if (playpal) {
    // An IWAD without a PLAYPAL, or with one that gives no palette, is no error: control falls
    // through to Freedoom's.
    if (auto palette = media::Palette::FromPlaypal(*playpal)) return *palette;
  }
  return media::Palette::Freedoom();
}

bool AddMedia(const BuildInputs& inputs, const std::string& iwadPath, bool umapinfo,
              SourceTable& sources, BuildPlan& plan) {
  // Without imports the IWAD is not opened here at all.
  if (inputs.imports.empty()) return true;
  try {
    const media::Palette palette =
        media::RecipePalette(inputs.imports).value_or(PackPalette(iwadPath, sources));
    media::ImportContext context{palette, {}, {}, umapinfo};
    for (const BuildSlot& slot : inputs.slots) context.slots.push_back(slot.target.Text());
    if (!iwadPath.empty()) {
      // Captures `sources` and `iwadPath` by reference, so the context must not outlive this call.
      // Without an IWAD gameLump stays unset.
      context.gameLump = [&](std::string_view name) {
        ScanProgress quiet;
        return media::NamedLump(sources.Open(iwadPath, quiet), name);
      };
    }
    std::vector<std::string> warnings;
    {
      TerminalProgress progress("importing ");
      warnings = media::AddImports(inputs.imports, context, progress, plan.extraLumps);
    }
    for (const std::string& warning : warnings)
      std::fprintf(stderr, "%s: warning: %s\n", kProgram, warning.c_str());
    return true;
  } catch (const media::ImportFailure& failure) {
    std::fprintf(stderr, "%s: %s\n", kProgram, failure.what());
  } catch (const WadError& error) {
    // The status Failed returns is not needed: false tells the caller enough.
    Failed(WadOutcome::Of(error), inputs.Shown(error.File()));
  }
  return false;
}

}  // namespace cairnmill::cli

namespace cairnmill::cli {

namespace {

// The name the pack gives a slot's level: its levelname in the UMAPINFO plan.
std::string LevelNameIn(const umapinfo::PackPlan& plan, const std::string& slot) {
  // Each missing step, from the UMAPINFO itself to the entry, the property and its first value,
  // gives an empty name instead of a failure.
  if (!plan.outcome.umapinfo) return "";
  const umapinfo::MapEntry* entry = plan.outcome.umapinfo->Find(slot);
  const umapinfo::Property* name = entry ? entry->Find("levelname") : nullptr;
  return name && !name->values.empty() ? name->values.front().text : "";
}

}  // namespace

bool WritePreview(const std::string& file, const BuildInputs& inputs,
                  const std::vector<umapinfo::SlotSource>& slots, bool umapinfo,
                  const std::string& iwadPath, SourceTable& sources) {
  try {
    // The names as a UMAPINFO lump would give them; the warnings the build itself gives.
    const umapinfo::PackPlan plan = umapinfo::PlanPackFromSources(slots, true, sources);
    // Names come from the plan made with UMAPINFO, even if the build writes none. The warnings
    // must match the real build, so without UMAPINFO a second plan is made.
    const umapinfo::PackPlan built =
        umapinfo ? plan : umapinfo::PlanPackFromSources(slots, false, sources);
    std::vector<media::PreviewSlot> sheet;
    for (const BuildSlot& slot : inputs.slots) {
      media::PreviewSlot cell;
      cell.slot = slot.target.Text();
      cell.name = LevelNameIn(plan, cell.slot);
      // The level is added only when it moves: E1M1 of a.wad put in MAP01 reads "a.wad:E1M1", but
      // in E1M1 just "a.wad".
      cell.source = slot.file.shown + (slot.source == slot.target ? "" : ":" + slot.source.Text());
      for (const umapinfo::SlotWarning& warning : built.outcome.warnings) {
        if (umapinfo::SlotName(warning.target) == cell.slot)
          cell.warnings.push_back(warning.message);
      }
      ScanProgress quiet;
      const SourceLevels& source = sources.Open(slot.file.path, quiet);
      // A level that is not there leaves a note in its cell, and the rest of the sheet is still
      // drawn.
      if (const SourceLevel* level = source.Last(slot.source)) {
        cell.map = media::DrawingOf(source.Source(), *level);
      } else {
        cell.map.note = "level not found";
      }
      sheet.push_back(std::move(cell));
    }
    // Drawn completely before the file is replaced, so a WadError up to here leaves an existing
    // picture as it was.
    const media::Bytes png = media::DrawPreview(sheet, PackPalette(iwadPath, sources));
    ReplaceTextFile(file, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
    return true;
  } catch (const WadError& error) {
    Failed(WadOutcome::Of(error), inputs.Shown(error.File()));
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, file.c_str(), error.what());
  }
  return false;
}

}  // namespace cairnmill::cli

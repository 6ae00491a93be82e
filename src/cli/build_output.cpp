#include "cli/build_output.h"

#include "cli/depfile.h"
#include "platform/paths.h"
#include "platform/process_info.h"
#include "platform/text_files.h"
#include "platform/wad_files.h"

namespace cairnmill::cli {

std::optional<OutputFailure> BuildOutput::Prepare() {
  if (!options_.depfile.empty()) {
    std::string unwritable;
    const std::optional<std::string> rule =
        MakeRule(recipe_.output.shown, recipe_.Dependencies(), unwritable);
    if (!rule) {
      return OutputFailure{WadErrorKind::kCantWrite,
                           unwritable + ": a make rule cannot name it (-M)"};
    }
    rule_ = *rule;
  }
  if (!recipe_.toStandardOutput) {
    writePath_ = recipe_.output.path;
    return std::nullopt;
  }
  if (StandardOutputIsTerminal()) {
    return OutputFailure{WadErrorKind::kBadRecipe,
                         "-o - writes the PWAD to standard output, which is a terminal"};
  }
  try {
    scratch_ = std::make_unique<ScratchFolder>();
  } catch (const WriteError& error) {
    return OutputFailure{WadErrorKind::kCantWrite,
                         std::string("cannot make a scratch folder: ") + error.what()};
  }
  writePath_ = JoinPath(scratch_->Path(), "pack.wad");
  return std::nullopt;
}

std::optional<OutputFailure> BuildOutput::Finish() {
  if (scratch_) {
    try {
      built_ = std::make_unique<SourceFile>(writePath_);
    } catch (const ReadError& error) {
      return OutputFailure{WadErrorKind::kCantRead,
                           std::string("cannot read the built PWAD: ") + error.what()};
    }
    scratch_.reset();
  }
  if (options_.depfile.empty()) return std::nullopt;
  try {
    ReplaceTextFile(options_.depfile, rule_);
  } catch (const WriteError& error) {
    return OutputFailure{WadErrorKind::kCantWrite,
                         options_.depfile + ": cannot write: " + error.what()};
  }
  return std::nullopt;
}

}  // namespace cairnmill::cli

/*
 * Readies the place a PWAD is written to and completes the job after the write. Prepare comes
 * first, as it sets the write path and the rule text that Finish relies on; the caller writes the
 * PWAD between the two. Failures come back as values, with the write and read errors caught here
 * turned into a WadFailure.
 */
#include "cli/build_output.h"

#include "cli/depfile.h"
#include "platform/paths.h"
#include "platform/process_info.h"
#include "platform/safe_text.h"
#include "platform/text_files.h"
#include "platform/wad_files.h"

namespace cairnmill::cli {

namespace {

// Whether the make rule can be written at all, asked before the PWAD is committed: its
// name may be replaced and its folder takes a new file (made and dropped again here).
std::optional<std::string> RuleUnwritable(const std::string& depfile) {
  try {
    CheckReplaceable(ResolveOutputPath(depfile));
    const OutputFile probe(depfile);
  } catch (const WriteError& error) {
    return QuotedName(depfile) + ": cannot write: " + error.what();
  }
  return std::nullopt;
}

}  // namespace

std::optional<WadFailure> BuildOutput::Prepare() {
  if (!options_.depfile.empty()) {
    std::string unwritable;
    // The rule's text is made now and kept in rule_, so a name it cannot hold stops the build
    // before the PWAD is written, and Finish only has to store it.
    const std::optional<std::string> rule =
        MakeRule(recipe_.output.shown, recipe_.Dependencies(), unwritable);
    if (!rule) {
      return WadFailure{WadErrorKind::kCantWrite, "",
                        QuotedName(unwritable) + ": a make rule cannot name it (-M)"};
    }
    rule_ = *rule;
    if (auto unwritable = RuleUnwritable(options_.depfile)) {
      return WadFailure{WadErrorKind::kCantWrite, "", *unwritable};
    }
  }
  if (!recipe_.toStandardOutput) {
    writePath_ = recipe_.output.path;
    return std::nullopt;
  }
  if (StandardOutputIsTerminal()) {
    return WadFailure{WadErrorKind::kBadRecipe, "",
                      "-o - writes the PWAD to standard output, which is a terminal"};
  }
  try {
    scratch_ = std::make_unique<ScratchFolder>();
  } catch (const WriteError& error) {
    return WadFailure{WadErrorKind::kCantWrite, "",
                      std::string("cannot make a scratch folder: ") + error.what()};
  }
  writePath_ = JoinPath(scratch_->Path(), "pack.wad");
  return std::nullopt;
}

std::optional<WadFailure> BuildOutput::Finish() {
  if (scratch_) {
    try {
      // Opened before the reset below, because the reset takes away the folder that writePath_
      // points into.
      built_ = std::make_unique<SourceFile>(writePath_);
    } catch (const ReadError& error) {
      return WadFailure{WadErrorKind::kCantRead, "",
                        std::string("cannot read the built PWAD: ") + error.what()};
    }
    scratch_.reset();
  }
  if (options_.depfile.empty()) return std::nullopt;
  try {
    ReplaceTextFile(options_.depfile, rule_);
  } catch (const WriteError& error) {
    // The PWAD is already in place by now, so this failure has its own kind and its message says
    // the PWAD was written.
    return WadFailure{WadErrorKind::kRuleNotWritten, "",
                      QuotedName(options_.depfile) + ": cannot write: " + error.what() +
                          "; the PWAD " + QuotedName(recipe_.output.shown) + " was written"};
  }
  return std::nullopt;
}

}  // namespace cairnmill::cli

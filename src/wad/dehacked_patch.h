// A DEHACKED patch as the changes it makes, and two or more patches merged into one: each
// thing, frame, sound, code pointer, string and par a patch changes is one change, named
// by what it changes ("Thing 145", "Frame 200", "[CODEPTR] FRAME 123", "[STRINGS] HUSTR_1",
// "Text E1M1: Hangar"). Patches that change different things merge; the same change made
// alike is kept once; the same thing changed otherwise is a clash.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "wad/wad_error.h"

namespace cairnmill {

struct DehackedChange {
  std::string what;     // what it changes, as above
  std::string text;     // its lines as the patch holds them, its line ends "\n"
  std::string content;  // what it changes it to, for comparing: its lines trimmed, lower case
};

struct DehackedPatch {
  std::string header;  // the lines before the first change ("Patch File for DeHackEd ...")
  std::vector<DehackedChange> changes;
};

// Reads the patch's changes; lines it does not know are passed over, as the engines pass
// them over.
DehackedPatch ReadDehackedPatch(std::string_view text);

// Two patches change one thing otherwise: the message names both sources and the change.
struct DehackedClash : WadError {
  explicit DehackedClash(const std::string& message)
      : WadError(WadErrorKind::kResourceClash, "", message) {}
};

struct SourcePatch {
  std::string origin;  // the source, as the user named it
  std::string text;
};
// One patch holding every change of `patches`, in their order: the first one's header,
// then the numbered blocks and texts, then each BEX section with its lines. Throws
// DehackedClash at the first thing two patches change otherwise.
std::string MergeDehacked(const std::vector<SourcePatch>& patches);

// The words of a patch (letters, digits and "_", upper case): the sprite and sound names
// its [SPRITES] and [SOUNDS] sections and its texts may give.
std::set<std::string> DehackedWords(std::string_view text);

}  // namespace cairnmill

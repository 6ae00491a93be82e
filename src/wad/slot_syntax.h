// The words of one slot, as the command line, a slot file and the interactive tool's
// slot file write them: TARGET=FILE[:LEVEL][:"Name"].
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wad/map_name.h"

namespace cairnmill {

struct SlotArgument {
  MapName target;
  std::string file;  // as given
  MapName source;
  // The level's name in quotes at the end, for the map information a pack may carry.
  std::optional<std::string> levelName;
};

// TARGET=FILE or TARGET=FILE:LEVEL, each level ExMy or MAPxx, then optionally :"Name"
// (`\"` and `\\` inside stand for a quote and a backslash). ":LEVEL" is taken off the
// file name only when LEVEL is a map name; so a file whose own name ends in one is given
// with its level: x.wad:MAP01:MAP01. Nothing when the text is no slot.
std::optional<SlotArgument> ParseSlot(std::string_view text);

// The text ParseSlot reads back as `slot`: the level is always written out, and a name
// is quoted with its quotes and backslashes escaped.
std::string SlotText(const SlotArgument& slot);

}  // namespace cairnmill

// The UMAPINFO plan of a build, read from the build's own sources: each source file is
// read once for its map information and for the levels its slots take.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wad/map_name.h"
#include "wad/pwad_writer.h"
#include "wad/slots/slot_plan.h"
#include "wad/slots/source_info.h"
#include "wad/source_levels.h"

namespace cairnmill::slots {

struct SlotSource {
  MapName target;
  std::string path;  // the source file as opened
  MapName level;     // the level in it
  std::optional<std::string> givenName;
  // The track a build with resources carries for the slot, under the slot's own lump
  // (or one of its own where the slot has none).
  std::optional<std::string> carriedMusic{};
  // The tracks the source's map information names, carried: source's name to the pack's.
  std::map<std::string, std::string> namedMusic{};
  bool musicCarried = false;  // the build carries the tracks the source holds
  bool patchCarried = false;  // the pack carries its source's DEHACKED
};

struct SourceNote {
  std::string path;
  std::string message;
};

struct SlotPlan {
  PackOutcome outcome;
  std::vector<SourceNote> sourceNotes;  // sources whose UMAPINFO cannot be read
  // The sources' pictures of level names that the UMAPINFO names, for the pack to carry.
  std::vector<ExtraLump> pictures;
};

// Whether a lump name is the pack's or the game's already.
using NameTaken = std::function<bool(const std::string& name)>;

// Reads the sources from the build's own table. Throws WadError naming the source, as
// the build would. A level its source does not hold is left out (the build reports it).
// A picture of a level's name is carried under a lump name `taken` says is free.
// `menu` as for PlanSlots. The facts of the levels `copied` took as a build copied
// them are not read again.
SlotPlan PlanSlotsFromSources(const std::vector<SlotSource>& slots, bool writeUmapinfo,
                              SourceTable& sources, bool endAfterLast = false,
                              const NameTaken& taken = {}, GameMenu menu = {},
                              const CopiedLevelFacts* copied = nullptr);

}  // namespace cairnmill::slots

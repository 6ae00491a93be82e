// cairnmill-build's UMAPINFO options: --umapinfo, a slot's `:"Name"` suffix, the slot
// warnings every build prints, and what --list shows of them.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "wad/umapinfo/pack_sources.h"

namespace cairnmill::cli {

// A slot's `:"Name"` suffix is read with the slot itself (wad/slot_syntax.h), on the
// command line and in slot files alike.
struct UmapinfoOptions {
  bool write = false;  // --umapinfo
};

// A usage error when the lump cannot name every target: the engines read either ExMy or
// MAPxx names in one game, and refuse the whole lump for one of the other kind.
std::optional<std::string> CheckUmapinfoTargets(const UmapinfoOptions& options,
                                                const std::vector<std::string>& targets);

using ShownName = std::function<std::string(const std::string& path)>;

// Prints the slot warnings on stderr and returns the UMAPINFO lump's text when asked for,
// reading the sources from the build's table. Throws WadError naming the source, as the
// build would.
std::optional<std::string> PlanAndWarn(const std::vector<umapinfo::SlotSource>& slots,
                                       bool writeUmapinfo, const ShownName& shown,
                                       SourceTable& sources);

// The lines --list prints under each level (keyed by level name) and after them: what the
// level's ending and secret exit depend on, and with --umapinfo the source's entries.
// Throws WadError.
struct ListExtras {
  std::map<std::string, std::vector<std::string>> underLevel;
  std::vector<std::string> after;
  std::optional<std::string> error;         // the entries asked for cannot be read
  bool withEntries = false;                 // whether the entries were asked for
  std::vector<umapinfo::MapEntry> entries;  // the file's UMAPINFO entries, in its order
};
ListExtras UmapinfoListing(const std::string& path, const std::vector<std::string>& levels,
                           bool withEntries);

}  // namespace cairnmill::cli

// cairnmill-build's UMAPINFO option: --umapinfo.
#pragma once

namespace cairnmill::cli {

// A slot's `:"Name"` suffix is read with the slot itself (wad/slot_syntax.h), on the
// command line and in slot files alike.
struct UmapinfoOptions {
  bool write = false;  // --umapinfo
  // --end-after-last: the pack's last level ends the game; it writes the lump.
  bool endAfterLast = false;
};

}  // namespace cairnmill::cli

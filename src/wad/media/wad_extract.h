// A WAD taken apart into a folder a modder can work in: each level as a WAD of its own,
// pictures as PNG (sprites as sprite lines), flats as 64 x 64 PNG, sounds as WAV, music
// as MIDI or MUS, TEXTURE1 as texture lines, every other lump as it is (NAME.lmp), and
// pack.txt, the slot file that builds the same lumps
// again from the folder. A lump is written converted only when importing the converted
// file gives its bytes back exactly; otherwise it is written as it is, so the rebuild is
// byte for byte whatever the palette or the sound's rate.
//
// The folder may be one that others can write: it is made here, or is an empty folder of
// this user, and nothing in it is opened that this extract did not make (FolderWriter).
// An extract that fails or is stopped takes back exactly what it wrote.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "wad/media/palette.h"
#include "wad/work_progress.h"

namespace cairnmill::media {

struct ExtractCounts {
  int levels = 0;
  int pictures = 0;                // PNG
  int flats = 0;                   // PNG
  int sounds = 0;                  // WAV
  int music = 0;                   // MIDI or MUS
  int textures = 0;                // texture lines of TEXTURE1
  int raw = 0;                     // NAME.lmp: markers, data, and what would not convert exactly
  std::vector<std::string> notes;  // what the slot file builds otherwise than the WAD held it
};

// Asked before each lump whether to stop, and told what a failed extract took back.
class ExtractWatcher {
 public:
  virtual ~ExtractWatcher() = default;
  virtual bool StopWanted() { return false; }
  // A failed or stopped extract has taken back what it wrote; `stayed`: what had to stay
  // (relative to the folder, "" for the folder itself), for it holds what others wrote.
  virtual void TakenBack(const std::vector<std::string>& /*stayed*/) {}
};

// Writes into `folder` (`shownFolder`: its name as messages show it), telling `progress` of
// each lump (by its name as a message shows it) before it is taken. `shown`: the colours
// pictures are written in (a given IWAD's, else the WAD's own); `rebuilt`: the palette the
// slot file's build maps them back with (the WAD's own PLAYPAL, which the slot file
// carries, else the IWAD's or Freedoom's). Throws WadError for the WAD (kInterrupted when
// the watcher asked to stop), WriteError for a folder or file that cannot be written, and
// what else the work throws (std::bad_alloc); in each case after taking back what it wrote.
ExtractCounts ExtractWad(const std::string& wadPath, const std::string& folder,
                         const std::string& shownFolder, const Palette& shown,
                         const Palette& rebuilt, WorkProgress& progress, ExtractWatcher& watcher);

}  // namespace cairnmill::media

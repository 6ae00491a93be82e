// A WAD taken apart into a folder a modder can work in: each level as a WAD of its own,
// pictures as PNG, flats as 64 x 64 PNG, sounds as WAV, music as MIDI or MUS, every
// other lump as it is (NAME.lmp), and pack.txt, the slot file that builds the same lumps
// again from the folder. A lump is written converted only when importing the converted
// file gives its bytes back exactly; otherwise it is written as it is, so the rebuild is
// byte for byte whatever the palette or the sound's rate.
#pragma once

#include <string>
#include <vector>

#include "wad/media/media_import.h"
#include "wad/media/palette.h"

namespace cairnmill::media {

struct ExtractCounts {
  int levels = 0;
  int pictures = 0;                // PNG
  int flats = 0;                   // PNG
  int sounds = 0;                  // WAV
  int music = 0;                   // MIDI or MUS
  int raw = 0;                     // NAME.lmp: markers, data, and what would not convert exactly
  std::vector<std::string> notes;  // what the slot file cannot build again as it was
};

// Writes into `folder`, which must not exist or be empty, and is made. `shown`: the
// colours pictures are written in (a given IWAD's, else the WAD's own); `rebuilt`: the
// palette the slot file's build maps them back with (the WAD's own PLAYPAL, which the slot
// file carries, else the IWAD's or Freedoom's). Throws WadError for the WAD, MediaError for
// a folder that cannot be used, WriteError for a file that cannot be written.
ExtractCounts ExtractWad(const std::string& wadPath, const std::string& folder,
                         const Palette& shown, const Palette& rebuilt, ImportProgress& progress);

}  // namespace cairnmill::media

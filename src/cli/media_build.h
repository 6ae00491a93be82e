// The media step of a build: the recipe's lump, flat, patch, texture and sky lines made
// into lumps after the levels (and the resources and UMAPINFO lumps), before anything is
// written; a long import shows its progress on a terminal.
#pragma once

#include <string>
#include <vector>

#include "cli/build_inputs.h"
#include "cli/resource_options.h"
#include "wad/media/palette.h"
#include "wad/pwad_writer.h"
#include "wad/umapinfo/pack_sources.h"

namespace cairnmill::cli {

// The palette pictures are drawn in: the IWAD's PLAYPAL, Freedoom's without an IWAD.
// Throws WadError.
media::Palette PackPalette(const std::string& iwadPath, SourceTable& sources);

// --extract DIR FILE [--iwad IWAD]: `rest` holds the arguments besides --extract DIR.
// The exit status; a failure is printed.
int Extract(const std::string& folder, const std::vector<std::string>& rest);

// False once a failure is printed (nothing is then written).
bool AddMedia(const BuildInputs& inputs, const std::string& iwadPath, bool umapinfo,
              SourceTable& sources, BuildPlan& plan);

// --preview FILE.png: the picture of the pack's slots, written once the build (or the dry
// run) has succeeded. False once a failure is printed.
bool WritePreview(const std::string& file, const BuildInputs& inputs,
                  const std::vector<umapinfo::SlotSource>& slots, bool umapinfo,
                  const std::string& iwadPath, SourceTable& sources);

}  // namespace cairnmill::cli

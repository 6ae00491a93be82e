// The " Load file " dialog of "Add a pWad...".
#pragma once

#include <string>

#include "files/file_table.h"
#include "platform/services.h"
#include "screen/text_window.h"

namespace cairnmill {

// What the dialog reads and writes.
struct DialogTables {
  FileTable& files;               // filled by every listing
  ScreenSaveBuffer& screenSave;   // holds what the dialog covers while it is open
  std::string& currentDirectory;  // absolute; a name with a folder part changes it
};

// Returns the Name field at its full width; blanks only means nothing was chosen.
std::string LoadFileDialog(const DialogTables& tables, Platform& platform);

}  // namespace cairnmill

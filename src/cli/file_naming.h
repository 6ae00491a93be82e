// How cairnmill-build finds the files it is given. By default a name is a Linux path used
// as it stands; with --dos-names it is completed with ".WAD" and found as DOS would find
// it (another case, an 8.3 alias), as the interactive tool does.
#pragma once

#include <optional>
#include <string>

#include "wad/pack/pack_recipe.h"

namespace cairnmill::cli {

// What is opened or written, and what messages and make rules call it.
using NamedFile = pack::NamedFile;

struct FileNaming {
  bool dosNames = false;
  std::string workingDirectory;  // absolute; empty when it cannot be read
};

// The file `given` means; a relative name is taken from `folder` ("" for the working
// directory), the folder of the slot file that holds it.
NamedFile NameFile(const FileNaming& naming, const std::string& given,
                   const std::string& folder = "");

// The same, with the file at the absolute path `leftOut` (a build's output) seen as if it
// were not there: with dosNames no case match or 8.3 alias finds it, nor shifts for it.
NamedFile NameFileBeside(const FileNaming& naming, const std::string& given,
                         const std::string& leftOut);

// For an output that does not exist yet: the name of an existing file in its folder that
// differs from it only in case (which is left alone), if there is one.
std::optional<std::string> CaseTwinOf(const std::string& path);

// The sources named once each by what they are: slots whose names lead to one file (a.wad,
// ./a.wad, /abs/a.wad, a link) read it through the first name, so it is opened once.
// With --dos-names the names are found again as if the output were not there, so its own
// name never takes an alias and every run of one command finds the same files.
void SettleSourceNames(pack::PackRecipe& recipe, const FileNaming& naming);

}  // namespace cairnmill::cli

// Whether a new file's name is already taken in another case: on a Linux file system
// PACK.WAD and pack.wad are two files, and a user who means the one may type the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cairnmill {

// The name of an entry of `folder` ("" for the working directory) that differs from `name`
// only in the case of its ASCII letters: a regular file or a directory (links count as what
// they point to), not a hidden one. Of several, the first in byte order. The folder's names
// are read once and compared as they come; only a name that matches is looked at further.
// Nullopt when there is none or the folder cannot be read.
std::optional<std::string> CaseTwinIn(const std::string& folder, std::string_view name);

}  // namespace cairnmill

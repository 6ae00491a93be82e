// Whether a new file's name is already taken in another case: on a Linux file system
// PACK.WAD and pack.wad are two files, and a user who means the one may type the other.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cairnmill {

// How a folder is searched for a twin: by reading its names, or by asking for each
// spelling of the name in other cases (2^n of them for n letters), which is cheaper where
// the folder holds far more names than that. Both give the same answer; by default the
// cheaper one is taken, judged by the folder's size. Windows has a way of its own.
enum class TwinSearch { kCheapest, kReadingNames, kAskingSpellings };

// The name of an entry of `folder` ("" for the working directory) that differs from `name`
// only in the case of its ASCII letters: a regular file or a directory (links count as what
// they point to), not a hidden one. Of several, the first in byte order. No entry is looked
// at but one whose name matches. Nullopt when there is none or the folder cannot be read.
std::optional<std::string> CaseTwinIn(const std::string& folder, std::string_view name,
                                      TwinSearch search = TwinSearch::kCheapest);

}  // namespace cairnmill

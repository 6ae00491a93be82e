// DOS file names on a POSIX file system: how a name typed or listed in DOS form finds
// the file it means.
#pragma once

#include <string>
#include <string_view>

namespace cairnmill {

// The POSIX path that a DOS-style name denotes, seen from `directory` (an absolute path).
// Blanks are dropped; "\" and "/" both separate parts, and an empty first part means the
// root. Each part resolves as DOS would: the exact name, else the one entry that differs
// only in case, else the long name behind an 8.3 alias. A part that matches nothing is
// kept as given (blanks dropped), so a new file can be created under that name.
std::string ResolveDosPath(const std::string& directory, std::string_view name);

}  // namespace cairnmill

// Paths as the tool builds and checks them: joining, normalising, and what a path
// names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cairnmill {

// What ends one part of a path: "/", and on Windows "\\" too.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// `directory` and `part` with one "/" between them (none added after a trailing "/").
// On Windows a part that is a full name of its own ("C:\\wads\\x.wad") is that name.
std::string JoinPath(const std::string& directory, std::string_view part);

// The root that a name's first part stands for on its own: a drive ("C:") on Windows,
// whose root is "/C:"; nothing on POSIX, where every part is a name.
std::optional<std::string> RootNamedBy(std::string_view firstPart);

// The folder part of a path as written: "" for a bare name, "/" for a name at the root.
std::string FolderOf(std::string_view path);

// An absolute path with "." and ".." parts, repeated and trailing "/" taken out
// ("/" for the root; ".." at the root stays there).
std::string NormalisePath(std::string_view absolutePath);

// The path itself if it names a directory, else its nearest parent that does ("/" at
// the last): where to stand when a folder has been removed from outside.
std::string NearestExistingDirectory(std::string_view absolutePath);

// Whether the path names a directory (following symbolic links).
bool IsDirectory(const std::string& path);

// Where a path leads, for telling whether two names mean one file whatever their spelling:
// the device and inode of what it names (links followed), or for a name with nothing
// behind it yet its folder's device and inode and its own name. "" when not even its folder can
// be found.
std::string FilePlace(const std::string& path);

// Whether the path names a directory this process may change into: one it may search,
// as a change of directory on the system itself would demand.
bool CanChangeDirectoryTo(const std::string& path);

}  // namespace cairnmill

// Small text files the tools read and write whole: slot files and make rules. A file is
// replaced as the PWAD is, through a temporary file renamed over it once complete.
#pragma once

#include <string>
#include <string_view>

namespace cairnmill {

// The whole file at `path`, a regular file of at most a few megabytes. Throws ReadError.
std::string ReadTextFile(const std::string& path);

// Writes `text` as the file at `path`, replacing any earlier file only once the new one is
// complete and on disk. Throws WriteError.
void ReplaceTextFile(const std::string& path, std::string_view text);

}  // namespace cairnmill

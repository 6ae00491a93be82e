/*
 * Answers questions about the running process: its working directory and whether its output
 * streams are terminals.
 */
#include "platform/process_info.h"

#include <io.h>
#include <windows.h>

#include <cstdio>
#include <vector>

#include "platform/windows/wide_names.h"

namespace cairnmill {

std::string WorkingDirectory() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::vector<wchar_t> path(size + 1);
  const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
  // The first call counts the terminator and this one does not; a length that fills the buffer
  // means the directory changed to a longer one in between.
  if (length == 0 || length >= path.size()) return {};
  return ToolPath(std::wstring_view(path.data(), length));
}

bool StandardErrorIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

bool StandardOutputIsTerminal() {
  return _isatty(_fileno(stdout)) != 0;
}

}  // namespace cairnmill

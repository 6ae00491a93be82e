/*
 * Gives a build a temporary folder of its own, removed with its files when the object goes, and
 * copies a finished file to standard output. The folder's name joins the process id and a random
 * number, tried again while the name is taken.
 */
#include "platform/scratch_folder.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <random>
#include <span>
#include <vector>

#include "platform/full_io.h"
#include "platform/wad_files.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

constexpr size_t kCopyChunk = 1 << 20;

}  // namespace

// A folder made new under the user's own temporary folder, which other users cannot
// enter: what is built there is seen by no one else.
ScratchFolder::ScratchFolder() {
  wchar_t folder[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) throw WriteError(LastWindowsError());
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path = std::wstring(folder, length) + L"cairnmill." +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(random() % 1000000);
    if (CreateDirectoryW(path.c_str(), nullptr)) {
      path_ = ToolPath(path);
      return;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) throw WriteError(LastWindowsError());
  }
  throw WriteError("no free name for a scratch folder");
}

ScratchFolder::~ScratchFolder() {
  const std::wstring folder = NativePath(path_);
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      // DeleteFileW removes files only, so a subfolder would stay and keep the folder from being
      // removed below.
      if (name != L"." && name != L"..") DeleteFileW((folder + L"\\" + name).c_str());
    } while (FindNextFileW(search, &found));
    // The search holds the folder open, so it is closed before the folder is removed.
    FindClose(search);
  }
  RemoveDirectoryW(folder.c_str());
}

void CopyToStandardOutput(const SourceFile& file) {
  // WriteFull goes past stdio's buffer to the handle, so text still waiting there must go out
  // first to keep its place.
  std::fflush(stdout);
  std::vector<uint8_t> buffer(kCopyChunk);
  // Goes a chunk at a time: a file of 2.5 MiB takes three passes, the last of 512 KiB.
  for (int64_t offset = 0; offset < file.Size();) {
    const size_t read = file.ReadAt(offset, buffer);
    // Nothing read before Size() is reached means the file has shrunk; going on would never end.
    if (read == 0) throw ReadError("the file ended early");
    if (!WriteFull(_fileno(stdout), std::span(buffer.data(), read))) {
      throw WriteError(LastWindowsError());
    }
    offset += static_cast<int64_t>(read);
  }
}

}  // namespace cairnmill

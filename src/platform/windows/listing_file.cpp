// The private file a listing goes into, on Windows: in the user's temporary folder.
#include <fcntl.h>
#include <io.h>

#include <random>

#include "platform/builtin_dir.h"
#include "platform/full_io.h"
#include "platform/windows/wide_names.h"

namespace cairnmill {

namespace {

// On success the length leaves out the terminator; a larger value is the size the call needed,
// with no path to use. The working directory then stands in. Either result ends in a separator, so
// a name can be appended directly.
std::wstring TemporaryFolder() {
  wchar_t folder[MAX_PATH + 2] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  return length == 0 || length > MAX_PATH ? std::wstring(L".\\") : std::wstring(folder, length);
}

}  // namespace

ListingFile::ListingFile() {
  std::random_device random;
  const std::wstring folder = TemporaryFolder();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::wstring path = folder + L".cairnmill-listing-" +
                              std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(random() % 1000000);
    // Only this process may open it while it lives; it goes with the process at the last.
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                    CREATE_NEW, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      // CREATE_NEW refuses a name already in use, and only that refusal is worth another random
      // number.
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    // The descriptor would have taken over the handle; without one, the handle and the new file
    // have to be cleared away here.
    if (descriptor < 0) {
      CloseHandle(file);
      DeleteFileW(path.c_str());
      return;
    }
    descriptor_ = descriptor;
    path_ = ToolPath(path);
    return;
  }
}

ListingFile::~ListingFile() {
  if (descriptor_ < 0) return;
  // Closed first, because the file was opened without sharing deletion and could not be deleted
  // while open.
  _close(descriptor_);
  DeleteFileW(NativePath(path_).c_str());
}

bool ListingFile::Replace(std::string_view contents) {
  // Emptied first, so that shorter contents leave no tail of the longer ones before them.
  if (descriptor_ < 0 || _chsize_s(descriptor_, 0) != 0) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(contents.data());
  return WriteFullAt(descriptor_, {bytes, contents.size()}, 0);
}

std::optional<std::string> ListingFile::ReadBack() const {
  if (path_.empty()) return std::nullopt;
  // Sharing for writing is needed because descriptor_ still holds the file open for writing;
  // without it this open would be refused.
  const HANDLE file =
      CreateFileW(NativePath(path_).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY | _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(file);
    return std::nullopt;
  }
  std::optional<std::string> text = ReadWhole(descriptor);
  _close(descriptor);
  return text;
}

}  // namespace cairnmill

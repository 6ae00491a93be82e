// The edge where the tool's names meet the Windows API. Inside, a path is UTF-8 with "/"
// between its parts and an absolute one starts with "/" and its drive ("/C:/games/doom"),
// so the path rules above the platform hold on Windows as they stand; the API is given
// wide names with "\" ("C:\games\doom"). A name typed in Windows form ("C:\x", "\x")
// reaches the API unchanged but for its separators.
#pragma once

#include <windows.h>

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace cairnmill {

std::wstring WideFromUtf8(std::string_view text);
std::string Utf8FromWide(std::wstring_view text);

// The name the API is given for a path of the tool's.
std::wstring NativePath(std::string_view path);
// The tool's path for a full path the API gave ("C:\x" is "/C:/x"; "\\server\share\x"
// is "//server/share/x").
std::string ToolPath(std::wstring_view nativePath);

// What the system says of an error code, in UTF-8, without the trailing line break.
std::string WindowsErrorText(DWORD error);
// The same for GetLastError().
std::string LastWindowsError();

// A handle that is closed when it goes.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() { Reset(); }
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  HANDLE Release() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return handle;
  }
  void Reset() {
    if (Valid()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// The attributes of what `path` names, links followed as opening it would; nullopt when
// nothing is there.
struct NativeFileInfo {
  DWORD attributes = 0;
  uint64_t size = 0;
  FILETIME written{};
  DWORD volumeSerial = 0;
  uint64_t fileIndex = 0;
};
std::optional<NativeFileInfo> FileInfoAt(std::string_view path);
// Whether the entry at `path` itself (not what it leads to) is a symbolic link or a
// junction: a name that leads elsewhere.
bool IsReparsePoint(std::string_view path);

// Seconds since 1970 for a file time.
std::time_t UnixTime(const FILETIME& time);

}  // namespace cairnmill
